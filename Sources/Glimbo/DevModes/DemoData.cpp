#include "DevModes/DemoData.h"

#include <QFileInfo>
#include <QTimeZone>
#include <optional>

#include "Activity/ActivityModel.h"
#include "Activity/ChromiumBrowser.h"
#include "Activity/ProcessGroups.h"
#include "Cleaning/Cleaner.h"
#include "Core/Clock.h"
#include "Core/Disk.h"
#include "Core/Permissions.h"
#include "Core/ScanActivity.h"
#include "Core/Stats.h"
#include "Files/FilesModel.h"
#include "Files/FilesPlaces.h"
#include "Health/Health.h"
#include "Kit/Icons.h"
#include "MacInfo/MacInfoModel.h"
#include "Privacy/PrivacyModel.h"
#include "Updates/Updater.h"
#include "Updates/UpdatesModel.h"

namespace Demo {
namespace {
std::function<Models()>& provider() {
  static std::function<Models()> p;
  return p;
}

const QStringList kZoom = {QStringLiteral("KivoMeet")};

QList<ProcessGroup> groups() {
  auto group = [](const QString& name, std::optional<QString> bundle, double cpu, qint64 mem, double power, int count,
                  int renderers) {
    ProcessGroup g;
    g.name = name;
    g.bundlePath = std::move(bundle);
    g.cpu = cpu;
    g.mem = mem;
    g.power = power;
    g.count = count;
    g.renderers = renderers;
    return g;
  };
  const QString chrome = QStringLiteral("Google Chrome");
  const QString resolve = QStringLiteral("DaVinci Resolve");
  const QString slack = QStringLiteral("Slack");
  const QString spotify = QStringLiteral("Spotify");
  const QString zoom = QStringLiteral("Zoom");
  const QString obsidian = QStringLiteral("Obsidian");
  // Shares of one core, as top counts them: with the rest of the machine's processes (16) they add
  // up to the load the tray shows, Demo::before().cpu of all the cores.
  return {
      group(chrome, appPath(chrome), 96, 3'328'599'654, 41, 27, 19),
      group(resolve, appPath(resolve), 58, 2'576'980'377, 14, 3, 0),
      group(QStringLiteral("gnome-shell"), std::nullopt, 31, 639'631'360, 18, 1, 0),
      group(slack, appPath(slack), 11, 1'288'490'188, 7, 5, 0),
      group(spotify, appPath(spotify), 14, 933'232'640, 12, 4, 0),
      group(QStringLiteral("tracker-miner-fs-3"), std::nullopt, 24, 94'371'840, 11, 1, 0),
      group(zoom, appPath(zoom, kZoom), 18, 796'917'760, 5, 3, 0),
      group(obsidian, appPath(obsidian), 4, 671'088'640, 2, 4, 0),
  };
}

QList<BrowserExtension> extensions(const QDateTime& now) {
  struct Ext {
    const char* name;
    bool broad;
    const char* english = nullptr;  // the name the store shows in English, when it differs
  };
  static const Ext list[] = {{"uBlock Origin", true},  {"Grammarly", true},   {"Google Traduction", true, "Google Translate"},
                             {"1Password", true},      {"Loom", true},        {"Honey", true},
                             {"Dark Reader", true},    {"Google Docs hors connexion", false, "Google Docs Offline"},
                             {"ColorZilla", false},    {"JSON Viewer", false}, {"Wappalyzer", true},
                             {"Momentum", false}};
  QList<BrowserExtension> out;
  int i = 0;
  for (const Ext& e : list) {
    BrowserExtension x;
    x.extID = QStringLiteral("demo%1").arg(i);
    x.name = QString::fromUtf8(Demo::english && e.english ? e.english : e.name);
    x.version = QStringLiteral("1.%1").arg(i);
    x.browser = QStringLiteral("Google Chrome");
    x.profile = QStringLiteral("Default");
    x.broad = e.broad;
    x.installed = now.addSecs(-qint64(20 + 37 * i) * 86'400);
    out << x;
    ++i;
  }
  return out;
}

BrowserLoad chromeLoad(int extensionCount) {
  BrowserLoad b;
  b.browser.name = QStringLiteral("Google Chrome");
  b.browser.bundleID = QStringLiteral("com.google.Chrome");
  b.browser.support = QStringLiteral("Google/Chrome");
  b.browser.caches = QStringLiteral("Google/Chrome");
  b.browser.scriptName = QStringLiteral("Google Chrome");
  b.browser.rootIsProfile = false;
  b.browser.extensionsPage = QStringLiteral("chrome://extensions");
  b.mem = 3'328'599'654;
  b.processes = 27;
  b.renderers = 19;
  b.extensionProcesses = 9;
  b.extensionMem = 817'889'280;
  b.extensions = extensionCount;
  return b;
}

QList<AppUpdate> updates() {
  // Named as the Flatpak installations list them, each an installed application: none updates itself here.
  AppUpdate spotify{QStringLiteral("Spotify"), std::nullopt, QStringLiteral("1.2.48"), QStringLiteral("1.2.52"),
                    AppUpdate::Source{AppUpdate::Source::flatpakSystem, QStringLiteral("com.spotify.Client")}};
  AppUpdate zoom{QStringLiteral("Zoom"), std::nullopt, QStringLiteral("6.2.5"), QStringLiteral("6.3.1"),
                 AppUpdate::Source{AppUpdate::Source::flatpakSystem, QStringLiteral("us.zoom.Zoom")}};
  AppUpdate discord{QStringLiteral("Discord"), std::nullopt, QStringLiteral("0.0.110"), QStringLiteral("0.0.111"),
                    AppUpdate::Source{AppUpdate::Source::flatpakUser, QStringLiteral("com.discordapp.Discord")}};
  return {spotify, zoom, discord};
}

QList<BrowserData> browsers() {
  auto browser = [](const char* name, const char* id, qint64 cache, qint64 cookies, qint64 history) {
    BrowserData b;
    b.name = QString::fromLatin1(name);
    b.bundleID = QString::fromLatin1(id);
    b.cacheSize = cache;
    b.cookieSize = cookies;
    b.historySize = history;
    b.needsAccess = false;
    b.historyAllowed = true;
    return b;
  };
  return {browser("Firefox", "org.mozilla.firefox", 480'000'000, 6'200'000, 38'000'000),
          browser("Google Chrome", "com.google.Chrome", 2'340'000'000, 11'800'000, 64'000'000)};
}

QList<PrivacyGrant> grants() {
  auto grant = [](const char* service, const char* client, const char* name, const QStringList& alt = {}) {
    PrivacyGrant g;
    g.service = QString::fromLatin1(service);
    g.client = QString::fromLatin1(client);
    g.name = QString::fromLatin1(name);
    g.path = appPath(g.name, alt);
    return g;
  };
  // As the portals' permission store gives them: sandboxed applications by their Flatpak id, and
  // only the camera, the microphone and the screen, the permissions it keeps.
  return {grant("kTCCServiceCamera", "us.zoom.Zoom", "Zoom", kZoom),
          grant("kTCCServiceCamera", "com.google.Chrome", "Google Chrome"),
          grant("kTCCServiceMicrophone", "us.zoom.Zoom", "Zoom", kZoom),
          grant("kTCCServiceMicrophone", "com.slack.Slack", "Slack"),
          grant("kTCCServiceScreenCapture", "us.zoom.Zoom", "Zoom", kZoom)};
}
}  // namespace

namespace {
// What the models read before the demonstration took their place, for leave().
struct Machine {
  MonitorSources monitor;
  QString historyFile;
  History::Measure historyMeasure;
  std::optional<ActivitySources> activity;
  std::optional<UpdatesEnv> updates;
  std::optional<PrivacySources> privacy;
  std::optional<BoostEnv> boost;
  QList<JournalEntry> journal;  // the shared journal's own entries, shown again after its samples
};

// Set while the demonstration is in place.
std::optional<Machine>& machine() {
  static std::optional<Machine> m;
  return m;
}
}  // namespace

void enter() {
  active = true;
  // A Tuesday evening in Paris, whenever and wherever the pictures are drawn: the history's hot
  // spike of this week falls in an evening, so the week's summary names it.
  Clock::fix({QDateTime(QDate(2025, 10, 14), QTime(21, 20), QTimeZone(QByteArrayLiteral("Europe/Paris"))),
              QByteArrayLiteral("Europe/Paris")});
  Stats::showTotalFrom([] { return freedTotal.load(); });
  Health::showScoreFrom([] { return score.load(); });
  ScanActivity::shared().showFixed(std::pair{QStringLiteral("~/.cache/spotify"), qint64(214380)});
  Disk::assumeFullDiskAccess(true);

  // The live monitor and the history show the sample machine only: nothing read, kept or written.
  if (machine()) return;
  Machine& was = machine().emplace();
  if (!Journal::shared().showsSamples()) was.journal = Journal::shared().entries();
  was.monitor = SystemMonitor::shared().sources();
  SystemMonitor::shared().setSources({});
  History& history = History::shared();
  was.historyFile = history.file();
  was.historyMeasure = history.measure();
  history.setSources({}, {});

  const Models m = provider() ? provider()() : Models{};
  if (m.activity) {
    // The sample machine's cores, not this one's: its rows are shares of one of them.
    ActivitySources s = m.activity->sources();
    was.activity = s;
    s.stream = {};
    s.scanExtensions = {};
    s.cores = [] { return Demo::cores; };
    m.activity->setSources(std::move(s));
  }
  if (m.updates) {
    UpdatesEnv e = m.updates->env();
    was.updates = e;
    e.checks = false;
    // The sample machine's desktop has its software center, whatever this one has.
    e.softwareCenter = true;
    m.updates->setEnv(std::move(e));
  }
  if (m.privacy) {
    PrivacySources s = m.privacy->sources();
    was.privacy = s;
    s.demo = true;
    m.privacy->setSources(std::move(s));
  }
  if (m.boost) {
    BoostEnv e = m.boost->env();
    was.boost = e;
    e.homeVolume = {};  // the sample machine's disk, as its monitor shows it
    e.confirmTrash = [](QWidget*, int, qint64, std::function<void(bool)> answer) { answer(true); };
    e.keepsFirstScore = false;
    m.boost->setEnv(std::move(e));
  }
}

void leave() {
  active = false;
  Clock::release();
  Stats::showTotalFrom({});
  Health::showScoreFrom({});
  ScanActivity::shared().showFixed(std::nullopt);
  Disk::assumeFullDiskAccess(false);
  if (!machine()) return;
  Machine& was = *machine();
  SystemMonitor::shared().setSources(std::move(was.monitor));
  History::shared().setSources(was.historyFile, std::move(was.historyMeasure));
  const Models m = provider() ? provider()() : Models{};
  if (m.activity && was.activity) m.activity->setSources(std::move(*was.activity));
  if (m.updates && was.updates) m.updates->setEnv(std::move(*was.updates));
  if (m.privacy && was.privacy) m.privacy->setSources(std::move(*was.privacy));
  if (m.boost && was.boost) m.boost->setEnv(std::move(*was.boost));
  if (Journal::shared().showsSamples()) Journal::shared().endSamples(was.journal);
  machine().reset();
}

void setModels(std::function<Models()> p) { provider() = std::move(p); }

void load() { load(provider() ? provider()() : Models{}); }

void load(const Models& m) {
  const QDateTime now = Clock::now();
  showMachine(before());
  // The sidebar offers the new version only where something can install it.
  if (Updater::hasFramework()) Updater::shared().setNouvelleVersion(QStringLiteral("1.1"));
  // The sample machine allows the alerts, whatever this session's notification service says.
  NotifAccess::system().settings = [](std::function<void(NotifAccess::Status)> answer) {
    answer(NotifAccess::Status::authorized);
  };
  NotifAccess::system().request = [](std::function<void()> done) { done(); };
  NotifAccess::shared().refresh();
  LaunchAtLogin::shared().refresh();
  if (m.cleaner) {
    m.cleaner->setCategories(cleanCategories());
    m.cleaner->setLastScan(now);
    m.cleaner->setPhase({Cleaner::Phase::ready});
  }
  if (m.apps) {
    m.apps->setApps(installedApps(now));
    m.apps->setLastScan(now);
  }
  if (m.startup) {
    StartupModel& s = *m.startup;
    const QString autostart = Disk::home() + QStringLiteral("/.config/autostart/");
    s.setLoginItems({LoginItem{QStringLiteral("Spotify"), autostart + QStringLiteral("spotify.desktop")},
                     LoginItem{QStringLiteral("Zoom"), autostart + QStringLiteral("Zoom.desktop")}});
    s.setLoginError(std::nullopt);
    s.setAgents(agents(false));
    s.setLastScan(now);
    s.setLoading(false);
    s.setStalls(4, 4,
                {ShutdownCulprit{QStringLiteral("Dropbox"), QStringLiteral("Dropbox"), 3, false},
                 ShutdownCulprit{QStringLiteral("KivoMeet"), QStringLiteral("Zoom"), 1, false}});
    s.setStallsScanning(false);
    s.setStallsScanned(true);
  }
  if (m.files) {
    // The sample home's own folders, whatever this machine's desktop names its own.
    FilesPlaces places = FilesPlaces::under(Disk::home());
    places.downloads = Disk::home() + u'/' + userFolder("Downloads");
    places.workNames = {userFolder("Desktop"), QStringLiteral("Documents")};
    places.mediaNames = {userFolder("Videos"), userFolder("Pictures"), userFolder("Music")};
    places.downloadNames = {userFolder("Downloads")};
    m.files->setPlaces(places);
    m.files->setFiles(bigFiles(now));
    m.files->setScanned(true);
    m.files->setScanning(false);
    m.files->setLastScan(now);
    m.files->setFilter(FileFilter::all);
  }
  if (m.mac) m.mac->setInfo(macInfo());
  // Samples naming made-up places: never written, never tested on the disk.
  Journal::shared().showSamples(journal(now));
  loadScreens(m);
}

void loadScreens(const Models& m) {
  const QDateTime now = Clock::now();
  if (m.activity) {
    const QList<BrowserExtension> ext = extensions(now);
    m.activity->setGroups(groups(), now);
    m.activity->setBrowsers({chromeLoad(int(ext.size()))});
    m.activity->setExtensions(ext);
    m.activity->setTabs({{QStringLiteral("com.google.Chrome"), 42}});
  }
  // Counts the history file as read, so it is never read afterwards.
  History::shared().setSamples(history(now));
  if (m.updates) m.updates->loadDemo(updates(), {});
  // No browser here keeps its extensions in applications of their own.
  if (m.privacy) m.privacy->loadDemo(browsers(), grants(), {});
}

SettingsFacts settingsFacts() {
  SettingsFacts f = SettingsFacts::system();
  // As the updates screen shows them (UpdatesModel::loadDemo).
  f.flatpak = true;
  f.packages = SettingsFacts::Packages::packageKit;
  return f;
}

QString appPath(const QString& name, const QStringList& altNames, const QStringList& folders) {
  const QStringList candidates = QStringList{name} + altNames;
  for (const QString& candidate : candidates)
    for (const QString& folder : folders) {
      const QString path = folder + u'/' + candidate + QStringLiteral(".app");
      if (QFileInfo::exists(path)) return path;
    }
  return QStringLiteral("/Applications/") + name + QStringLiteral(".app");
}

QList<AppUsage> usages(const Monitor& state) {
  QList<AppUsage> out;
  for (const Monitor::App& a : state.apps) {
    AppUsage u;
    const QString path = appPath(a.name, a.altNames);
    u.id = a.name;
    u.name = a.name;
    u.memory = qint64(a.megabytes * 1'048'576.0);
    u.cpu = 0;
    // A bundle this machine does not have gets its lettered tile.
    u.icon = Icons::forFile(path, 64);
    u.bundlePath = path;
    out << u;
  }
  return out;
}

MonitorState monitorState(const Monitor& state) {
  MonitorState s;
  s.memUsed = state.memUsed;
  s.memTotal = state.memTotal;
  s.swapUsed = state.swapUsed;
  s.cpu = state.cpu;
  s.diskFree = state.diskFree;
  s.diskTotal = state.diskTotal;
  s.uptime = state.uptime;
  s.temps.chip = state.temps.chip;
  s.temps.chipMax = state.temps.chipMax;
  s.temps.battery = state.temps.battery;
  s.temps.ssd = state.temps.ssd;
  s.apps = usages(state);
  return s;
}

void showMachine(const Monitor& state) { SystemMonitor::shared().loadDemo(monitorState(state)); }

}  // namespace Demo
