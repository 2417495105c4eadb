/*
 * Turns a stream of process samples into application groups, browser loads and tab counts, and
 * signals when they change. Each frame passes from the stream's thread to the main thread, where
 * receive() filters it, groups it by owning application and derives the browser loads from the
 * same groups. The system is reached through the callbacks of src_, many of which may be empty and
 * then have a fallback. Paths, flags and owners kept per process are pruned with each frame, while
 * owners kept per executable stay. Extension scans and tab scripts run in the background and
 * publish their results separately from the frames.
 */
#include "Activity/ActivityModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "Core/Background.h"
#include "Core/Clock.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Platform/Processes.h"

namespace {
// Worked out once and then remembered, an empty answer included, so the first call must come after
// the application object exists.
std::optional<QString> ownFolder() {
  static const std::optional<QString> folder = [] () -> std::optional<QString> {
    if (!QCoreApplication::instance()) return std::nullopt;
    if (const auto own = Platform::applicationOf(QCoreApplication::applicationFilePath())) return own->folder;
    return std::nullopt;
  }();
  return folder;
}

// An AppleScript string literal holding the text as it is.
QString quoted(const QString& text) {
  QString s = text;
  // Backslashes go first: done after the quotes, this would double the backslash just added, and
  // a"b would become a\\"b, which ends the literal early.
  s.replace(u'\\', QStringLiteral("\\\\"));
  s.replace(u'"', QStringLiteral("\\\""));
  return u'"' + s + u'"';
}

QString canonical(const QString& path) {
  // canonicalFilePath() is empty for a path that does not exist; the cleaned path then stands in,
  // so two spellings of a vanished folder can still compare equal.
  const QString c = QFileInfo(path).canonicalFilePath();
  return c.isEmpty() ? QDir::cleanPath(path) : c;
}
}  // namespace

ActivitySources ActivitySources::system() {
  ActivitySources s;
  s.stream = [] { return TopStream::platformSource(); };
  s.executable = [](qint32 pid) { return Platform::executablePath(pid); };
  s.owner = [](const QString& exe) { return Platform::applicationOf(exe); };
  s.processOwner = [](qint32 pid, const QString& exe) { return Platform::applicationOfProcess(pid, exe); };
  s.arguments = [](qint32 pid) { return ProcessGroups::arguments(pid); };
  s.location = [](const ChromiumBrowser& b) { return b.appURL(); };
  s.scanExtensions = [] { return ExtensionManifest::scanAll(); };
  s.osascript = [](const QString& script) { return ActivityModel::osascript(script); };
  s.frontmost = []() -> std::optional<QString> {
    // Only this program's own activation is known here.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        QGuiApplication::applicationState() == Qt::ApplicationActive)
      return ownFolder();
    return std::nullopt;
  };
  s.onBattery = [] { return ActivityModel::onBattery(); };
  s.cores = [] { return Platform::processorCount(); };
  s.now = [] { return Clock::nowUtc(); };
  s.processes = [] { return Platform::processes(); };
  s.quit = [](qint64 pid) { return Platform::quitProcess(pid); };
  s.windows = [] { return Platform::managedWindows(); };
  s.closeWindow = [](quint64 w) { return Platform::closeWindow(w); };
  // The browsers are scripted through osascript, which this system may not have.
  s.scripting = [] { return QFileInfo(QStringLiteral("/usr/bin/osascript")).isExecutable(); };
  // Unlike the callbacks, these two values are read once, when the sources are built.
  s.energy = Platform::processEnergyAvailable();
  s.ownPid = qint32(Platform::ownProcessId());
  return s;
}

QString ActivityModel::sortRaw(Sort s) {
  switch (s) {
    case Sort::cpu: return QStringLiteral("cpu");
    case Sort::memory: return QStringLiteral("memory");
    case Sort::energy: return QStringLiteral("energy");
  }
  return {};
}

// The inverse of sortRaw(), found by trying each sort, so the two cannot drift apart. Unknown text
// gives nothing.
std::optional<ActivityModel::Sort> ActivityModel::sortFromRaw(const QString& raw) {
  for (Sort s : sorts())
    if (sortRaw(s) == raw) return s;
  return std::nullopt;
}

const QList<ActivityModel::Sort>& ActivityModel::sorts() {
  static const QList<Sort> all{Sort::cpu, Sort::memory, Sort::energy};
  return all;
}

QList<ActivityModel::Sort> ActivityModel::offeredSorts() const {
  QList<Sort> out = sorts();
  // Without per-process energy figures a sort by energy would have nothing to compare, so it is
  // not offered.
  if (!src_.energy) out.removeAll(Sort::energy);
  return out;
}

// Needs both a script for this browser and a system able to run it; an empty scripting callback
// counts as able.
bool ActivityModel::canCountTabs(const ChromiumBrowser& browser) const {
  return tabScript(browser).has_value() && (!src_.scripting || src_.scripting());
}

ActivityModel::ActivityModel() : ActivityModel(ActivitySources::system()) {}

ActivityModel::ActivityModel(ActivitySources sources, QObject* parent) : QObject(parent), src_(std::move(sources)) {}

// Replaces the callbacks only: a stream_ already built keeps its own source and the caches keep
// their answers, so this belongs before the first start().
void ActivityModel::setSources(ActivitySources sources) { src_ = std::move(sources); }

ActivityModel::~ActivityModel() {
  if (stream_) stream_->stop();
}

void ActivityModel::setSort(Sort s) {
  if (s == sort_) return;
  sort_ = s;
  Q_EMIT changed();
}

void ActivityModel::start() {
  // Without a stream there is nothing to measure: the lists stay as they were given.
  if (live_ || !src_.stream) return;
  live_ = true;
  // Built once and used again when the model is stopped and restarted.
  if (!stream_) stream_ = std::make_unique<TopStream>(src_.stream);
  // Frames may still be queued when the model is destroyed. The guarded pointer becomes null then,
  // which is why it is tested again once the call reaches the main thread.
  QPointer<ActivityModel> self(this);
  stream_->start(interval, [self](const QList<ProcSample>& rows) {
    // On the stream's queue: the model is reached on the main thread only. A stream of frames
    // from the stream's own thread, not one result of work on the pool: Background does not fit.
    if (!self) return;
    QMetaObject::invokeMethod(self.data(), [self, rows] {
      if (self) self->receive(rows);
    }, Qt::QueuedConnection);
  });
  Q_EMIT changed();
  const QDateTime now = src_.now ? src_.now() : Clock::nowUtc();
  // Extensions are scanned on the first start, and later only when the last request is older than
  // rescanAfterMs, so reopening the view often costs no new scan.
  if (!extensionsScanned_ || extensionsScanned_->msecsTo(now) > rescanAfterMs) scanExtensions();
}

void ActivityModel::stop() {
  if (stream_) stream_->stop();
  // Noted before the tables are cleared, so that browsersChanged() is sent only if there was
  // something to clear.
  const bool had = !tabs_.isEmpty() || !tabErrors_.isEmpty();
  // The last sample stays on show until the next one: coming back finds what was seen, not an
  // empty list. Tab counts are read on request and would age unseen.
  if (live_) {
    tabs_.clear();
    tabErrors_.clear();
  }
  // A second stop() finds live_ false already and sends no signal. Frames still queued are dropped
  // by receive() for the same reason.
  const bool was = live_;
  live_ = false;
  if (was) {
    Q_EMIT changed();
    if (had) Q_EMIT browsersChanged();
  }
}

std::optional<QString> ActivityModel::pathOf(qint32 pid) {
  if (auto it = pathCache_.constFind(pid); it != pathCache_.constEnd()) return it.value();
  const std::optional<QString> path = src_.executable ? src_.executable(pid) : std::nullopt;
  // An unreadable path is asked again at the next frame.
  if (path && !path->isEmpty()) {
    pathCache_.insert(pid, *path);
    return path;
  }
  return std::nullopt;
}

std::optional<QString> ActivityModel::location(const ChromiumBrowser& browser) const {
  return src_.location ? src_.location(browser) : std::nullopt;
}

// An icon remembered with an empty name is reported as no icon.
std::optional<QString> ActivityModel::iconName(const QString& bundlePath) const {
  if (auto it = icons_.constFind(bundlePath); it != icons_.constEnd() && !it.value().isEmpty()) return it.value();
  return std::nullopt;
}

std::optional<Platform::AppOwner> ActivityModel::withBrowser(const QString& executable,
                                                             std::optional<Platform::AppOwner> owner) {
  // A browser's own install folder names it even where no desktop entry claims that folder.
  for (const ChromiumBrowser& b : ChromiumBrowser::all()) {
    const std::optional<QString> at = location(b);
    // The added slash keeps a neighbour out: with a browser in /opt/web, the executable
    // /opt/web-beta/run does not match.
    if (!at || !executable.startsWith(*at + u'/')) continue;
    // The folder becomes exactly the one location() gives, because loadOf() finds the browser's
    // group by comparing the two. An icon already found is kept.
    if (!owner || owner->folder != *at) owner = Platform::AppOwner{*at, b.name, owner ? owner->icon : QString()};
    break;
  }
  return owner;
}

// Remembered by executable, including the answer that nobody owns it, so the costly lookup runs
// once per path.
std::optional<QString> ActivityModel::bundleOf(const QString& executable) {
  auto it = ownerCache_.constFind(executable);
  if (it == ownerCache_.constEnd())
    it = ownerCache_.insert(executable, withBrowser(executable, src_.owner ? src_.owner(executable) : std::nullopt));
  return known(it.value());
}

std::optional<QString> ActivityModel::bundleOfProcess(qint32 pid, const QString& executable) {
  if (!src_.processOwner) return bundleOf(executable);
  auto it = processOwners_.constFind(pid);
  // The executable is stored beside the owner, so a pid that now runs another program is looked up
  // again instead of inheriting the old owner.
  if (it == processOwners_.constEnd() || it->first != executable)
    it = processOwners_.insert(pid, {executable, withBrowser(executable, src_.processOwner(pid, executable))});
  return known(it->second);
}

// Records the name and icon the first time a folder is met; later owners with the same folder do
// not replace them. receive() reads names_ to label the groups.
std::optional<QString> ActivityModel::known(const std::optional<Platform::AppOwner>& owner) {
  if (!owner) return std::nullopt;
  if (!names_.contains(owner->folder)) {
    names_.insert(owner->folder, owner->name);
    icons_.insert(owner->folder, owner->icon);
  }
  return owner->folder;
}

// Arguments are read once per pid. Unlike pathOf(), an empty answer is remembered too, as both
// flags false, until the process leaves the frames.
ActivityModel::Flags ActivityModel::flagsOf(qint32 pid) {
  if (auto it = argsCache_.constFind(pid); it != argsCache_.constEnd()) return it.value();
  Flags f;
  const QStringList args = src_.arguments ? src_.arguments(pid) : QStringList();
  f.extension = args.contains(QStringLiteral("--extension-process"));
  f.renderer = args.contains(QStringLiteral("--type=renderer"));
  argsCache_.insert(pid, f);
  return f;
}

void ActivityModel::receive(const QList<ProcSample>& frame) {
  if (!live_) return;
  QList<ProcSample> rows;
  rows.reserve(frame.size());
  QSet<qint32> present;
  for (const ProcSample& s : frame) {
    // This program and top are left out before grouping, so the cost of measuring does not show
    // among the applications.
    if (s.pid == src_.ownPid || s.command == QLatin1String("top")) continue;
    rows << s;
    present.insert(s.pid);
  }
  // Remembered paths and flags live as long as their process.
  for (auto it = pathCache_.begin(); it != pathCache_.end();) it = present.contains(it.key()) ? std::next(it) : pathCache_.erase(it);
  for (auto it = argsCache_.begin(); it != argsCache_.end();) it = present.contains(it.key()) ? std::next(it) : argsCache_.erase(it);
  for (auto it = processOwners_.begin(); it != processOwners_.end();)
    it = present.contains(it.key()) ? std::next(it) : processOwners_.erase(it);

  const QList<ProcessGroup> all = ProcessGroups::group(
      rows, [this](qint32 pid) { return pathOf(pid); },
      [this](const QString& bundle) {
        // Without a recorded name the folder's own is used, less its last extension:
        // /Applications/Foo.app gives Foo.
        const QString n = names_.value(bundle);
        return n.isEmpty() ? QFileInfo(bundle).completeBaseName() : n;
      },
      [this](const QString& exe) { return bundleOf(exe); },
      [this](qint32 pid, const QString& exe) { return ProcessGroups::isRendererPath(exe) || flagsOf(pid).renderer; },
      [this](qint32 pid, const QString& exe) { return bundleOfProcess(pid, exe); });

  QList<ProcessGroup> shown;
  shown.reserve(all.size());
  for (const ProcessGroup& g : all)
    if (g.name != QLatin1String("Glimbo")) shown << g;
  groups_ = shown;
  updated_ = src_.now ? src_.now() : Clock::nowUtc();

  QList<BrowserLoad> loads;
  // Loads are built from the full list of groups, not the filtered one on show.
  for (const ChromiumBrowser& b : ChromiumBrowser::all())
    if (auto load = loadOf(b, all, rows)) loads << *load;
  QStringList fresh, current;
  for (const BrowserLoad& l : loads) fresh << loadKey(l);
  for (const BrowserLoad& l : browsers_) current << loadKey(l);
  // browsers_ is replaced only when a key differs, so small memory changes do not redraw the
  // browser views. changed() is still sent for each frame.
  const bool browsersMoved = fresh != current;
  if (browsersMoved) browsers_ = loads;
  Q_EMIT changed();
  if (browsersMoved) Q_EMIT browsersChanged();
}

std::optional<BrowserLoad> ActivityModel::loadOf(const ChromiumBrowser& b, const QList<ProcessGroup>& all,
                                                 const QList<ProcSample>& rows) {
  const std::optional<QString> at = location(b);
  if (!at) return std::nullopt;
  const auto g = std::find_if(all.begin(), all.end(), [&](const ProcessGroup& x) { return x.bundlePath && *x.bundlePath == *at; });
  if (g == all.end()) return std::nullopt;
  BrowserLoad load;
  load.browser = b;
  load.mem = g->mem;
  load.processes = g->count;
  load.renderers = g->renderers;
  const QSet<qint32> pids(g->pids.begin(), g->pids.end());
  for (const ProcSample& s : rows) {
    if (!pids.contains(s.pid) || !flagsOf(s.pid).extension) continue;
    load.extensionProcesses += 1;
    load.extensionMem += s.mem;
  }
  // This number comes from the last extension scan, matched by browser name, while the other
  // figures come from the current frame.
  load.extensions = int(std::count_if(extensions_.begin(), extensions_.end(),
                                      [&](const BrowserExtension& e) { return e.browser == b.name; }));
  return load;
}

// Memory enters in coarse steps by integer division: 120,000,000 and 149,000,000 both give 2,
// while 150,000,000 gives 3 and counts as a change. Extension memory uses finer steps of
// 20,000,000.
QString ActivityModel::loadKey(const BrowserLoad& l) {
  return QStringList{l.browser.bundleID,
                     QString::number(l.processes),
                     QString::number(l.renderers),
                     QString::number(l.extensionProcesses),
                     QString::number(l.extensions),
                     QString::number(l.mem / 50'000'000),
                     QString::number(l.extensionMem / 20'000'000)}
      .join(u'|');
}

QList<ProcessGroup> ActivityModel::top() const {
  QList<ProcessGroup> sorted = groups_;
  const Sort s = sort_;
  // The sort is stable, so applications with equal values keep the order of groups_ rather than
  // swapping places.
  std::stable_sort(sorted.begin(), sorted.end(), [s](const ProcessGroup& a, const ProcessGroup& b) {
    switch (s) {
      case Sort::cpu: return a.cpu > b.cpu;
      case Sort::memory: return a.mem > b.mem;
      case Sort::energy: return a.power > b.power;
    }
    return false;
  });
  if (sorted.size() > 8) sorted.resize(8);
  return sorted;
}

void ActivityModel::scanExtensions() {
  if (!src_.scanExtensions) return;
  // Stamped when the scan is requested, not when it ends, so a start() during a slow scan does not
  // ask for another.
  extensionsScanned_ = src_.now ? src_.now() : Clock::nowUtc();
  auto scan = src_.scanExtensions;
  // Of overlapping scans, the one asked for last is published.
  Background::latest(this, extensionScans_, [scan] { return scan(); },
                     [this](const QList<BrowserExtension>& found) { setExtensions(found); });
}

std::optional<QString> ActivityModel::tabScript(const ChromiumBrowser& browser) {
  // Only a browser of the fixed table is ever named in a script, and its name is quoted.
  const std::optional<ChromiumBrowser> known = ChromiumBrowser::byID(browser.bundleID);
  if (!known || !known->scriptName) return std::nullopt;
  return QStringList{QStringLiteral("tell application ") + quoted(*known->scriptName),
                     QStringLiteral("    set n to 0"),
                     QStringLiteral("    repeat with w in windows"),
                     QStringLiteral("        set n to n + (count of tabs of w)"),
                     QStringLiteral("    end repeat"),
                     QStringLiteral("    return n"),
                     QStringLiteral("end tell")}
      .join(u'\n');
}

QString ActivityModel::tabError(const QString& error, const QString& browserName) {
  // One of the three marks is enough. The English phrase is compared in lower case, so "Not
  // authorized" matches too; the other two are compared as written.
  if (error.contains(QLatin1String("-1743")) || error.toLower().contains(QLatin1String("not authorized")) ||
      error.contains(QLatin1String("autoris")))
    return L("macOS a refusé. Autorise Glimbo pour %@ dans Réglages Système › Confidentialité et sécurité › Automatisation.",
             browserName);
  return L("Je n'ai pas pu compter les onglets de %@.", browserName);
}

void ActivityModel::countTabs(const ChromiumBrowser& browser) {
  const std::optional<QString> script = tabScript(browser);
  if (!script) return;
  const QString id = browser.bundleID;
  // One count at a time per browser: a repeated request is ignored until the running one reports
  // back.
  if (countingTabs_.contains(id)) return;
  countingTabs_.insert(id);
  tabErrors_.remove(id);
  Q_EMIT changed();
  Q_EMIT browsersChanged();
  auto run = src_.osascript;
  // byID() has a value here, since tabScript() returned nothing for an unknown browser. The name
  // is copied for the callback, which runs later.
  const QString name = ChromiumBrowser::byID(id)->name;
  Background::run(
      this, [run, s = *script] { return run ? run(s) : OsaResult{QString(), QStringLiteral("osascript")}; },
      [this, id, name](const OsaResult& r) {
        countingTabs_.remove(id);
        if (r.error) {
          tabErrors_.insert(id, tabError(*r.error, name));
        } else {
          // Only a plain whole number is accepted: "12" with a line break gives 12, while empty
          // text, words or a number too large leave the earlier count in place.
          static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
          const QString t = r.output.trimmed();
          bool ok = false;
          const qint64 n = integer.match(t).hasMatch() ? t.toLongLong(&ok) : 0;
          if (ok) tabs_.insert(id, n);
        }
        Q_EMIT changed();
        Q_EMIT browsersChanged();
      });
}

OsaResult ActivityModel::osascript(const QString& script, const QString& runner) {
  OsaResult r;
  // Both outputs are read together while it runs, so a runner that writes much to one of them
  // never blocks on it while we read the other.
  Platform::RunOptions options;
  options.errors = Platform::RunOptions::Errors::capture;
  options.timeoutMs = scriptTimeoutMs;
  const Platform::RunResult p = Platform::run(runner, {QStringLiteral("-e"), script}, options);
  if (!p.started) {
    r.error = L("Erreur");
    return r;
  }
  r.output = QString::fromUtf8(p.out);
  // Success needs a normal end with code 0 within the time limit; output read before a failure
  // stays in the result beside the error.
  if (!p.timedOut && p.signal == 0 && p.exitCode == 0) return r;
  const QString err = QString::fromUtf8(p.err);
  // A runner that fails silently still gets an error text, because countTabs() recognises failure
  // by the error being set.
  r.error = err.isEmpty() ? QStringLiteral("osascript") : err;
  return r;
}

bool ActivityModel::onBattery(const QString& sysRoot) { return Platform::onBattery(sysRoot); }

double ActivityModel::processorShare(double cpu) const {
  int cores = src_.cores ? src_.cores() : 1;
  // Zero or negative core counts become 1, which avoids a division by zero. A load of 200 on 8
  // cores gives 25.
  if (cores < 2) cores = 1;
  return cpu / double(cores);
}

QString ActivityModel::percentText(double percent) {
  // Rounds to the nearest whole number, halves away from zero, so 12.5 shows as 13. The space
  // before the sign follows French usage.
  return QString::number(std::llround(percent)) + (I18n::english ? QStringLiteral("%") : QStringLiteral(" %"));
}

PoliteQuit::Plan ActivityModel::quitPlan(const ProcessGroup& g) {
  if (!g.bundlePath || !src_.processes) return {};
  const QString target = canonical(*g.bundlePath);
  QList<Platform::ProcessFacts> members;
  // Reads the processes afresh instead of using the pids of the group, which date from the last
  // frame: some may have ended and others started since.
  for (const Platform::ProcessFacts& p : src_.processes()) {
    if (p.pid <= 1 || p.pid == src_.ownPid || p.kernelThread) continue;
    // Asks the source directly, not pathCache_, whose entry could belong to an ended process whose
    // pid has been reused.
    const std::optional<QString> exe = src_.executable ? src_.executable(qint32(p.pid)) : std::nullopt;
    if (!exe) continue;
    const std::optional<QString> bundle = bundleOfProcess(qint32(p.pid), *exe);
    // Both sides are made canonical, so a folder reached through a symbolic link still matches.
    if (bundle && canonical(*bundle) == target) members << p;
  }
  return PoliteQuit::plan(members, src_.windows ? src_.windows() : QList<Platform::WindowRef>());
}

void ActivityModel::quit(const ProcessGroup& g) {
  // Groups without an application folder are left alone, as nothing then ties their processes to
  // one application.
  if (!g.bundlePath || !src_.quit) return;
  PoliteQuit::carryOut(quitPlan(g), src_.closeWindow, src_.quit);
}

// Puts groups on show without a stream; while the model is live, the next frame replaces them.
void ActivityModel::setGroups(const QList<ProcessGroup>& groups, const std::optional<QDateTime>& updated) {
  groups_ = groups;
  updated_ = updated;
  Q_EMIT changed();
}

void ActivityModel::setBrowsers(const QList<BrowserLoad>& browsers) {
  browsers_ = browsers;
  Q_EMIT changed();
  Q_EMIT browsersChanged();
}

void ActivityModel::setExtensions(const QList<BrowserExtension>& extensions) {
  // The counts inside browsers_ stay as they are until the next frame. The count is part of
  // loadKey(), so a different one makes receive() publish new loads.
  extensions_ = extensions;
  Q_EMIT changed();
  Q_EMIT browsersChanged();
}

void ActivityModel::setTabs(const QHash<QString, qint64>& tabs) {
  tabs_ = tabs;
  Q_EMIT changed();
  Q_EMIT browsersChanged();
}
