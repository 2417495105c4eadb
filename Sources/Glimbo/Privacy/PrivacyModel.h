#pragma once
// The privacy review: the installed browsers with what cleaning them would move to the Trash, the
// permissions applications hold, the extensions carried by applications and the configuration
// profiles, with the cleaning options and the outcome of the last cleaning. Main thread only.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "Core/Background.h"
#include "Core/Disk.h"
#include "Platform/Platform.h"

class ActivityModel;
#include "Privacy/PrivacyRecords.h"

class Journal;

// Where the model reads and acts; the live sources use this machine, tests pass fakes.
struct PrivacySources {
  // The browsers found and measured (runs off the main thread).
  std::function<QList<BrowserData>()> browsers;
  // The permissions granted; nothing when they could not be read (off the main thread).
  std::function<std::optional<QList<PrivacyGrant>>()> grants;
  std::function<QList<SafariExtension>()> safari;
  std::function<QStringList()> profiles;
  // The installations of the browsers running now, by their keys (BrowserData::key).
  std::function<QSet<QString>()> running;
  // Asks an installation's processes to quit politely.
  std::function<void(const QString& key)> quit;
  // Moves an item to the Trash while it is still what was measured (off the main thread).
  std::function<std::optional<Moved>(const QString& path, const Platform::FileIdentity& seen)> moveToTrash;
  // Asks for the browser extensions when none were read yet.
  std::function<void()> wantExtensions;
  Journal* journal = nullptr;  // null: the shared journal
  // True: only the lists it is given are shown; nothing is read, no browser counts as running.
  bool demo = false;

  // This machine's; `activity` (when given) lists the browsers' extensions.
  static PrivacySources system(ActivityModel* activity = nullptr);
};

class PrivacyModel : public QObject {
  Q_OBJECT
 public:
  PrivacyModel();  // the live sources
  explicit PrivacyModel(PrivacySources sources, QObject* parent = nullptr);
  // Replaced before the first reading (the demonstration's sources read nothing).
  const PrivacySources& sources() const { return src_; }
  void setSources(PrivacySources sources);

  const QList<BrowserData>& browsers() const { return browsers_; }
  bool measuring() const { return measuring_; }
  const QSet<QString>& selected() const { return selected_; }
  bool wipeCaches() const { return wipeCaches_; }
  bool wipeCookies() const { return wipeCookies_; }
  bool wipeHistory() const { return wipeHistory_; }
  bool cleaning() const { return cleaning_; }
  const std::optional<QString>& result() const { return result_; }
  bool resultFailed() const { return resultFailed_; }
  const std::optional<QList<PrivacyGrant>>& grants() const { return grants_; }
  const QList<SafariExtension>& safari() const { return safari_; }
  const QStringList& profiles() const { return profiles_; }
  const std::optional<QDateTime>& lastScan() const { return lastScan_; }

  // The screen's check boxes.
  void setSelected(const QString& key, bool on);
  void setWipeCaches(bool on);
  void setWipeCookies(bool on);
  void setWipeHistory(bool on);

  // Starts a reading of every list unless one runs (or in demonstration mode); returns at once.
  void load();
  // Reads when never read, when what it shows changed elsewhere since (markStale), or when the
  // reading is older than the cleaning screen's: browsers write their caches again meanwhile.
  void loadIfStale();
  void markStale() { stale_ = true; }
  bool stale() const { return stale_; }
  // The clock of the staleness test; tests set a fixed one.
  void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }
  // Demonstration data: fills the lists at once, every browser ticked.
  void loadDemo(const QList<BrowserData>& browsers, const QList<PrivacyGrant>& grants, const QList<SafariExtension>& safari);
  // What cleaning the browser would move with the current options.
  qint64 plannedSize(const BrowserData& browser) const;
  static qint64 plannedSize(const BrowserData& browser, bool caches, bool cookies, bool history);
  // The keys of the browser installations running now (none in demonstration mode).
  QSet<QString> runningIDs() const;
  // The selected browsers that run now, in list order.
  QList<BrowserData> openSelected() const;
  QList<BrowserData> openSelected(const QSet<QString>& running) const;
  // Asks the browser to quit; the model announces a change two seconds later.
  void quit(const BrowserData& browser);
  // Moves the chosen files of the selected browsers to the Trash under one journal entry.
  void clean();

  // What one cleaning did.
  struct CleanOutcome {
    QList<Moved> moved;
    QHash<QString, qint64> sizes;  // measured just before each move, by the path before it
    int failures = 0;
    int skipped = 0;  // gone (or replaced) since the lists were read
    qint64 total = 0;
  };
  // The moves of one cleaning (runs off the main thread).
  static CleanOutcome cleanFiles(const QList<BrowserData>& targets, bool caches, bool cookies, bool history,
                                 const std::function<std::optional<Moved>(const QString&, const Platform::FileIdentity&)>& move);
  // The sentence that reports a cleaning.
  static QString resultText(qint64 total, int failures);

 Q_SIGNALS:
  void changed();
  void loadFinished();
  void cleanFinished();

 private:
  struct Loaded {
    QList<BrowserData> browsers;
    std::optional<QList<PrivacyGrant>> grants;
    QList<SafariExtension> safari;
    QStringList profiles;
  };
  // `started`: when the reading began, its date (what changed after may be missing from it).
  void publish(const Loaded& loaded, const QDateTime& started);
  Journal& journal() const;

  PrivacySources src_;
  QList<BrowserData> browsers_;
  bool measuring_ = false;
  QSet<QString> selected_;  // installations' keys
  bool wipeCaches_ = true;
  bool wipeCookies_ = false;
  bool wipeHistory_ = false;
  bool cleaning_ = false;
  std::optional<QString> result_;
  bool resultFailed_ = false;
  std::optional<QList<PrivacyGrant>> grants_;
  QList<SafariExtension> safari_;
  QStringList profiles_;
  std::optional<QDateTime> lastScan_;
  // Only the newest load publishes, so a reading started before a cleaning never overwrites the
  // one that follows it.
  Background::Generation readings_;
  bool stale_ = false;
  std::function<QDateTime()> clock_;
};
