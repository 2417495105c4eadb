#include "App/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QTimer>

#include "Activity/ActivityModel.h"
#include "Activity/History.h"
#include "Activity/SystemMonitor.h"
#include "Apps/AppsModel.h"
#include "Updates/UpdatesModel.h"
#include "Cleaning/Cleaner.h"
#include "Core/Changes.h"
#include "Core/DiskWatch.h"
#include "Core/I18n.h"
#include "Core/LaunchMode.h"
#include "Core/Prefs.h"
#include "Files/CarteModel.h"
#include "Files/FilesModel.h"
#include "Health/Boost.h"
#include "Health/FullScan.h"
#include "MacInfo/MacInfoModel.h"
#include "MenuBar/Alerts.h"
#include "Platform/Autostart.h"
#include "Platform/Platform.h"
#include "Privacy/PrivacyModel.h"
#include "Startup/StartupModel.h"

namespace {
// Models created off the main thread still belong to it, where they publish.
template <typename T, typename... Args>
T* make(Args&&... args) {
  T* m = new T(std::forward<Args>(args)...);
  if (auto* app = QCoreApplication::instance(); app && QThread::currentThread() != app->thread())
    m->moveToThread(app->thread());
  return m;
}
}  // namespace

Store::Store()
    : cleaner(make<Cleaner>()),
      apps(make<AppsModel>()),
      startup(make<StartupModel>()),
      files(make<FilesModel>()),
      mac(make<MacInfoModel>()),
      activity(make<ActivityModel>()),
      updates(make<UpdatesModel>()),
      privacy(make<PrivacyModel>(PrivacySources::system(activity))),
      fullScan(make<FullScan>(FullScan::Models{cleaner, files, apps, updates, privacy, mac, activity, startup})),
      boost(make<Boost>(BoostEnv::system(BoostEnv::Models{cleaner, files, startup, fullScan}))) {
  // The machine description holds translated values: read it again in the new language.
  QObject::connect(&LangState::shared(), &LangState::englishChanged, mac, [m = mac] { m->reload(); });
  followChanges(followers(), cleaner);
}

Store::Followers Store::followers() const {
  return {cleaner, apps, startup, files, privacy, updates, &CarteModel::shared()};
}

QMetaObject::Connection Store::followChanges(const Followers& m, QObject* context) {
  return QObject::connect(&Changes::shared(), &Changes::changed, context,
                          [m](Changes::Kinds kinds, const QObject* source, const QStringList& paths) {
    // The model that made the change has taken it in already.
    auto takes = [&](const QObject* model, Changes::Kinds shown) { return model && model != source && (kinds & shown); };
    const Changes::Kinds onDisk = Changes::files | Changes::trash;
    // The browsers refilled their caches, as another screen's reading found: the cleaning lists them.
    if (takes(m.cleaner, onDisk | Changes::browserCaches)) m.cleaner->markStale();
    if (takes(m.files, onDisk)) m.files->markStale();
    if (takes(m.apps, Changes::apps)) m.apps->markStale();
    if (takes(m.startup, Changes::startup)) m.startup->markStale();
    // The browsers' caches are what the cleaner lists too: both say the same after its scans.
    if (takes(m.privacy, Changes::files | Changes::cleaningScan)) m.privacy->markStale();
    if (takes(m.updates, Changes::apps)) m.updates->markStale(paths);
    if (takes(m.carte, onDisk)) m.carte->markStale(paths);
  });
}

void Store::reloadShown(const Followers& m, Section shown) {
  switch (shown) {
    case Section::cleanup:
      // The outcome of a cleaning stays in front of the user until they leave it.
      if (m.cleaner && m.cleaner->phase().kind != Cleaner::Phase::done) m.cleaner->scanIfStale();
      break;
    case Section::files:
      if (m.files) m.files->scanIfStale();
      break;
    case Section::apps:
      if (m.apps && m.apps->stale() && !m.apps->loading()) m.apps->load();
      break;
    case Section::startup:
      if (m.startup) m.startup->loadIfStale();
      break;
    case Section::privacy:
      if (m.privacy) m.privacy->loadIfStale();
      break;
    case Section::updates:
      if (m.updates && m.updates->stale() && !m.updates->scanning()) m.updates->scan();
      break;
    case Section::carte:
      // The disk map reads its folder again when it comes back on screen, never under the user's
      // eyes while they walk through it.
      break;
    case Section::dashboard:
      // The optimisation's plan and result stay until the user asks for a new analysis: a plan
      // keeps its ticks, a result its undo.
      break;
    default: break;
  }
}

Store& Store::shared() {
  static Store* s = new Store;  // thread-safe once-only construction
  return *s;
}

namespace AppServices {
namespace {
bool started = false;  // main thread only
QTimer* rescanTimer = nullptr;
}  // namespace

Trace& trace() {
  static Trace t;
  return t;
}

void resetForTesting() {
  started = false;
  trace() = {};
  delete rescanTimer;
  rescanTimer = nullptr;
  delete Alerts::shared().timer;
  Alerts::shared().timer = nullptr;
}

void start() {
  if (LaunchMode::current().kind != LaunchMode::Normal) return;
  SystemMonitor::shared().wake();
  ++trace().wakes;
  if (started) return;
  started = true;
  QTimer::singleShot(0, qApp, [] { Store::shared().startup->refreshAgents(); });
  ++trace().agentScans;
  // What other programs change there shows on the screens as the program's own changes do.
  auto* watch = new DiskWatch(400, 2000, qApp);
  watch->watchTrash([] {
    QStringList trash;
    for (const Platform::TrashFolder& t : Platform::trashFolders()) trash << t.files;
    return trash;
  });
  const QString units = Platform::configFolder() + QStringLiteral("/systemd/user");
  QStringList startup = QStringList{Platform::autostartFolder(), units} + Platform::systemAutostartFolders();
  for (const QString& wants : QDir(units).entryList({QStringLiteral("*.wants")}, QDir::Dirs | QDir::NoDotAndDotDot))
    startup << units + u'/' + wants;
  watch->watch(startup, Changes::startup);
  Alerts& alerts = Alerts::shared();
  if (Platform::runsFromBundle()) {
    if (Prefs::shared().onboardingDone()) {
      Platform::requestNotificationPermission();
      ++trace().notificationRequests;
    }
    delete alerts.timer;
    alerts.timer = new QTimer(qApp);
    alerts.timer->setObjectName(QStringLiteral("alertChecks"));
    QObject::connect(alerts.timer, &QTimer::timeout, qApp, [] { Alerts::shared().check(); });
    alerts.timer->start(30'000);
    ++trace().alertTimers;
    rescanTimer = new QTimer(qApp);
    rescanTimer->setObjectName(QStringLiteral("agentRescan"));
    QObject::connect(rescanTimer, &QTimer::timeout, qApp, [] { Store::shared().startup->refreshAgents(); });
    rescanTimer->start(300'000);
    ++trace().rescanTimers;
  }
  History::shared().start();
  ++trace().historyStarts;
}
}  // namespace AppServices
