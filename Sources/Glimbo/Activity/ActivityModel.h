#pragma once
// What is making the machine slow right now: the live process groups, the running Chromium-family
// browsers with their extensions and tabs. Main thread only.
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "Activity/ChromiumBrowser.h"
#include "Activity/PoliteQuit.h"
#include "Activity/ProcessGroups.h"
#include "Activity/TopStream.h"
#include "Core/Background.h"
#include "Platform/Platform.h"

// The output of one AppleScript run.
struct OsaResult {
  QString output;                // standard output, untrimmed
  std::optional<QString> error;  // none when the runner exited with status 0
};

// Where the model reads the machine; the live sources read this machine, tests pass fakes.
struct ActivitySources {
  std::function<std::unique_ptr<TopStream::Source>()> stream;
  std::function<std::optional<QString>(qint32 pid)> executable;
  std::function<std::optional<Platform::AppOwner>(const QString& executable)> owner;
  // The application of a process, told by the process itself too (its Flatpak sandbox, the script
  // it runs); preferred to `owner` when set.
  std::function<std::optional<Platform::AppOwner>(qint32 pid, const QString& executable)> processOwner;
  std::function<QStringList(qint32 pid)> arguments;
  std::function<std::optional<QString>(const ChromiumBrowser&)> location;
  std::function<QList<BrowserExtension>()> scanExtensions;  // runs off the main thread
  std::function<OsaResult(const QString& script)> osascript;  // runs off the main thread
  std::function<std::optional<QString>()> frontmost;  // install folder of the application in front
  std::function<bool()> onBattery;
  std::function<int()> cores;
  std::function<QDateTime()> now;
  std::function<QList<Platform::ProcessFacts>()> processes;
  std::function<bool(qint64 pid)> quit;  // the polite quit of one process
  std::function<QList<Platform::WindowRef>()> windows;  // the display's managed windows
  std::function<bool(quint64 window)> closeWindow;       // as the window's close button does
  std::function<bool()> scripting;  // whether browsers can be scripted here (unset: they can)
  bool energy = true;               // whether an energy figure is measured per process
  qint32 ownPid = 0;

  static ActivitySources system();
};

class ActivityModel : public QObject {
  Q_OBJECT
 public:
  enum class Sort { cpu, memory, energy };
  static QString sortRaw(Sort s);
  static std::optional<Sort> sortFromRaw(const QString& raw);
  static const QList<Sort>& sorts();
  // The orders offered here: no energy order where nothing measures energy.
  QList<Sort> offeredSorts() const;
  bool measuresEnergy() const { return src_.energy; }
  // Whether the browser's tabs can be counted here.
  bool canCountTabs(const ChromiumBrowser& browser) const;

  ActivityModel();  // the live sources
  explicit ActivityModel(ActivitySources sources, QObject* parent = nullptr);
  ~ActivityModel() override;
  // Where it reads the machine, replaceable before the screen first starts it (the demonstration
  // hands sources that stream and scan nothing).
  const ActivitySources& sources() const { return src_; }
  void setSources(ActivitySources sources);

  const QList<ProcessGroup>& groups() const { return groups_; }
  const std::optional<QDateTime>& updated() const { return updated_; }
  Sort sort() const { return sort_; }
  void setSort(Sort s);
  const QList<BrowserLoad>& browsers() const { return browsers_; }
  const QList<BrowserExtension>& extensions() const { return extensions_; }
  const QHash<QString, qint64>& tabs() const { return tabs_; }
  const QHash<QString, QString>& tabErrors() const { return tabErrors_; }
  bool live() const { return live_; }
  const std::optional<QDateTime>& extensionsScanned() const { return extensionsScanned_; }
  const QSet<QString>& countingTabs() const { return countingTabs_; }

  // The screen's appearance: the stream every 3 seconds, and the extensions when stale.
  void start();
  // The screen's disappearance.
  void stop();
  // One frame of the stream (main thread).
  void receive(const QList<ProcSample>& rows);
  // The first eight groups in the chosen order, ties in their order in `groups`.
  QList<ProcessGroup> top() const;
  void scanExtensions();
  void countTabs(const ChromiumBrowser& browser);
  // A group's share of the whole processor in percent (its use of single cores, summed, divided by
  // the cores), as the tray's processor load counts it: the headline's figure. The rows show the
  // use of single cores itself.
  double processorShare(double cpu) const;
  // A whole percentage: "62 %" in French, "62%" in English (halves away from zero).
  static QString percentText(double percent);
  // Asks the group's application to quit politely (see PoliteQuit).
  void quit(const ProcessGroup& group);
  // How it would be asked now: its windows, or its main processes when it has none to close.
  PoliteQuit::Plan quitPlan(const ProcessGroup& group);
  // Where a browser's application is installed (the live lookup is remembered per run).
  std::optional<QString> location(const ChromiumBrowser& browser) const;
  // The icon the desktop entry of an application gives, when one is known.
  std::optional<QString> iconName(const QString& bundlePath) const;
  // The stream, once started.
  TopStream* stream() const { return stream_.get(); }

  // Runs one AppleScript with the runner, reading both its outputs together; never throws.
  static OsaResult osascript(const QString& script, const QString& runner = QStringLiteral("/usr/bin/osascript"));
  static constexpr int scriptTimeoutMs = 30'000;
  // Whether the machine runs on its battery now; false when that cannot be read.
  static bool onBattery(const QString& sysRoot = Platform::deviceRoot());
  // The tab-count script for a browser of the fixed table (none when it cannot be scripted).
  static std::optional<QString> tabScript(const ChromiumBrowser& browser);
  // The sentence of a failed tab count.
  static QString tabError(const QString& error, const QString& browserName);
  // Published keys of a load: small memory moves do not republish.
  static QString loadKey(const BrowserLoad& load);

  // Demonstration values and tests: replace the published lists.
  void setGroups(const QList<ProcessGroup>& groups, const std::optional<QDateTime>& updated);
  void setBrowsers(const QList<BrowserLoad>& browsers);
  void setExtensions(const QList<BrowserExtension>& extensions);
  void setTabs(const QHash<QString, qint64>& tabs);
  void setExtensionsScannedForTesting(const std::optional<QDateTime>& when) { extensionsScanned_ = when; }

  static constexpr int interval = 3;
  static constexpr qint64 rescanAfterMs = 600'000;

 Q_SIGNALS:
  // Anything published changed.
  void changed();
  // The browsers, their extensions, tab counts or tab errors changed.
  void browsersChanged();

 private:
  struct Flags {
    bool extension = false;
    bool renderer = false;
  };
  std::optional<QString> pathOf(qint32 pid);
  std::optional<QString> bundleOf(const QString& executable);
  std::optional<QString> bundleOfProcess(qint32 pid, const QString& executable);
  std::optional<Platform::AppOwner> withBrowser(const QString& executable, std::optional<Platform::AppOwner> owner);
  std::optional<QString> known(const std::optional<Platform::AppOwner>& owner);
  Flags flagsOf(qint32 pid);
  std::optional<BrowserLoad> loadOf(const ChromiumBrowser& b, const QList<ProcessGroup>& all,
                                    const QList<ProcSample>& rows);

  ActivitySources src_;
  std::unique_ptr<TopStream> stream_;
  QList<ProcessGroup> groups_;
  std::optional<QDateTime> updated_;
  Sort sort_ = Sort::cpu;
  QList<BrowserLoad> browsers_;
  QList<BrowserExtension> extensions_;
  QHash<QString, qint64> tabs_;
  QHash<QString, QString> tabErrors_;
  bool live_ = false;

  QHash<qint32, QString> pathCache_;
  QHash<qint32, Flags> argsCache_;
  QHash<QString, std::optional<Platform::AppOwner>> ownerCache_;  // executable -> application
  QHash<qint32, std::pair<QString, std::optional<Platform::AppOwner>>> processOwners_;  // pid -> (executable, application)
  QHash<QString, QString> names_;                                 // install folder -> name
  QHash<QString, QString> icons_;                                 // install folder -> icon
  std::optional<QDateTime> extensionsScanned_;
  Background::Generation extensionScans_;
  QSet<QString> countingTabs_;
};
