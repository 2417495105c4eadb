#pragma once
// The one change signal: whatever removes, puts back, empties the Trash, uninstalls, switches a
// login item or agent, or finishes a scan says here which kind of data it touched, and every
// model showing that data marks itself stale (the store does the wiring).
#include <QFlags>
#include <QObject>
#include <QStringList>

class Changes : public QObject {
  Q_OBJECT
 public:
  enum Kind {
    files = 0x1,         // files and folders on disk: caches, logs, large files, duplicates
    trash = 0x2,         // what the Trash holds
    journal = 0x4,       // the removal journal's entries
    apps = 0x8,          // installed applications
    startup = 0x10,      // login items and background agents
    cleaningScan = 0x20,  // the cleaner found the categories anew
    browserCaches = 0x40  // a reading of the browsers' caches found them other than the last one
  };
  Q_DECLARE_FLAGS(Kinds, Kind)
  // Every kind, for code that goes through them one by one: a new kind is added here too.
  static constexpr Kind every[] = {files, trash, journal, apps, startup, cleaningScan, browserCaches};
  // Everything a put-back from the journal may bring back.
  static constexpr Kinds putBack() { return Kinds(files | trash | journal | apps | startup); }

  static Changes& shared();
  // Any thread; delivered later on the main thread, after the announcer has published its own
  // state. `source` is the model that made the change (it has already taken it in), or null;
  // `paths` are the files and folders touched, when known (none: anywhere).
  static void announce(Kinds kinds, const QObject* source = nullptr, const QStringList& paths = {});
  // The model on whose behalf the main thread is working now: announcements made meanwhile
  // (through the journal) carry it as their source.
  static const QObject* current();

  // Marks the main thread as working for `source` while it lives.
  class Source {
   public:
    explicit Source(const QObject* source);
    ~Source();
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

   private:
    const QObject* previous_;
  };

 Q_SIGNALS:
  void changed(Changes::Kinds kinds, const QObject* source, const QStringList& paths);

 private:
  Changes() = default;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Changes::Kinds)
