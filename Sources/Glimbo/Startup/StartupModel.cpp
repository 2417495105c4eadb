#include "Startup/StartupModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <algorithm>

#include "Core/Background.h"
#include "Core/Changes.h"
#include "Core/Disk.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Core/PutBack.h"
#include "Core/Shell.h"
#include "Core/Stats.h"
#include "Platform/Autostart.h"
#include "Platform/Platform.h"
#include "Platform/Units.h"
#include "Startup/AgentReader.h"
#include "Startup/StallReader.h"
#include "Startup/SystemEvents.h"
#include "Startup/UnitReader.h"

namespace {
const QString kLaunchctl = QStringLiteral("/bin/launchctl");

QStringList pieces(const QString& label) { return label.split(u'.', Qt::SkipEmptyParts); }

// A unit's name without its type ("syncthing.service" gives "syncthing").
QString unitBase(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot > 0 ? name.left(dot) : name;
}

// First letter of each word upper case, the rest lower case.
QString capitalised(const QString& s) {
  QString out = s;
  bool start = true;
  for (QChar& c : out) {
    if (c.isSpace()) {
      start = true;
      continue;
    }
    c = start ? c.toUpper() : c.toLower();
    start = false;
  }
  return out;
}
}  // namespace

// ---- Records ----

QString BackgroundAgent::friendlyName() const {
  if (appPath) return QFileInfo(*appPath).completeBaseName();
  if (unit) return description.isEmpty() || description == id ? unitBase(id) : description;
  const QStringList p = pieces(id);
  if (p.size() < 3) return id;
  return p.mid(2).join(u' ');
}

QString BackgroundAgent::publisher() const {
  const QStringList p = pieces(unit ? unitBase(id) : id);
  return p.size() < 2 ? QString() : capitalised(p[1]);
}

// ---- Environment ----

StartupEnv StartupEnv::system() {
  StartupEnv e;
  e.uid = QString::number(Platform::userId());
  e.agentsFolder = Platform::userFolder(QStringLiteral("Library/LaunchAgents"));
  e.reportsFolder = QStringLiteral("/Library/Logs/DiagnosticReports");
  e.run = [](const QString& program, const QStringList& args) { return Shell::run(program, args); };
  e.decode = [](const QString& report) -> std::optional<QString> {
    QTemporaryFile out(QDir::tempPath() + QStringLiteral("/glimbo-stall-XXXXXX.txt"));
    if (!out.open()) return std::nullopt;
    out.close();
    Platform::run(QStringLiteral("/usr/sbin/spindump"), {QStringLiteral("-i"), report, QStringLiteral("-o"), out.fileName()});
    const auto read = Platform::readOutsideFile(out.fileName(), 64 * 1024 * 1024, Platform::Links::refuse);
    if (!read) return std::nullopt;
    const QByteArray& bytes = *read;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) return std::nullopt;
    return text;  // the temporary file goes with `out`
  };
  e.logins = LoginItems::autostart(Platform::autostartFolder(), Platform::systemAutostartFolders());
#if defined(Q_OS_LINUX)
  // Here the user's units are the background agents, and the journal tells the slow shutdowns.
  e.agentsFolder.clear();
  e.units = [](const QStringList& args) { return Platform::userSystemctl(args); };
  e.unitFolder = Platform::configFolder() + QStringLiteral("/systemd/user");
  e.journal = [](const QStringList& args) { return Platform::journalctl(args); };
  e.bootId = Platform::currentBootId();
#endif
  return e;
}

// ---- Model ----

StartupModel::StartupModel() : StartupModel(StartupEnv::system()) {}
StartupModel::StartupModel(StartupEnv env, QObject* parent) : QObject(parent), env_(std::move(env)) {}
StartupModel::~StartupModel() = default;

int StartupModel::brokenCount() const {
  return int(std::count_if(agents_.cbegin(), agents_.cend(), [](const BackgroundAgent& a) { return a.countsAsBroken(); }));
}

void StartupModel::setLoginItems(const QList<LoginItem>& items) {
  loginItems_ = items;
  Q_EMIT changed();
}
void StartupModel::setAgents(const QList<BackgroundAgent>& agents) {
  agents_ = agents;
  Q_EMIT changed();
}
void StartupModel::setLoading(bool loading) {
  loading_ = loading;
  Q_EMIT changed();
}
void StartupModel::setLoginError(const std::optional<QString>& error) {
  loginError_ = error;
  Q_EMIT changed();
}
void StartupModel::setLastScan(const std::optional<QDateTime>& date) {
  lastScan_ = date;
  Q_EMIT changed();
}
void StartupModel::setStalls(qint64 stalls, qint64 decoded, const QList<ShutdownCulprit>& culprits) {
  stalls_ = stalls;
  stallsDecoded_ = decoded;
  culprits_ = culprits;
  Q_EMIT changed();
}
void StartupModel::setStallsScanning(bool scanning) {
  stallsScanning_ = scanning;
  Q_EMIT changed();
}
void StartupModel::setStallsScanned(bool scanned) {
  stallsScanned_ = scanned;
  Q_EMIT changed();
}
void StartupModel::setAgentsError(const std::optional<QString>& error) {
  agentsError_ = error;
  Q_EMIT changed();
}
void StartupModel::setStallsUnreadable(bool unreadable) {
  stallsUnreadable_ = unreadable;
  Q_EMIT changed();
}

void StartupModel::loadIfStale() {
  if (stale_ && !loading_) load();
}

void StartupModel::load() {
  loading_ = true;
  stale_ = false;
  removeError_.reset();
  undoError_.reset();
  Q_EMIT changed();

  using Listed = std::pair<LoginItems::Listing, AgentReader::AgentListing>;
  Background::latest(this, loads_, [env = env_] {
    return Listed{env.logins.list ? env.logins.list() : LoginItems::Listing{}, AgentReader::listAgents(env)};
  }, [this](const Listed& loaded) {
    const LoginItems::Listing& listing = loaded.first;
    loginItems_.clear();
    if (!listing.error) loginItems_ = listing.items;
    loginError_ = listing.error;
    dropStaleOutcomes();
    agents_ = loaded.second.agents;
    agentsError_ = loaded.second.error;
    loading_ = false;
    lastScan_ = env_.now();
    Q_EMIT changed();
  });
  if (!stallsScanned_) scanStalls();
}

void StartupModel::refreshAgents() {
  // Of overlapping scans, the one asked for last is published.
  Background::latest(this, agentScans_, [env = env_] { return AgentReader::listAgents(env); }, [this](const AgentReader::AgentListing& listing) {
    agents_ = listing.agents;
    agentsError_ = listing.error;
    Q_EMIT changed();
  });
}

bool StartupModel::safeLabel(const QString& label) {
  // "gui/UID/" + label must stay one service of the user's domain.
  return !label.isEmpty() && !label.contains(u'/') && !label.contains(QChar(0));
}

void StartupModel::toggle(const BackgroundAgent& agent) {
  if (agent.unit) {
    // Only a unit's own name, never an option; switching off is undone by switching on. A unit
    // the user did not make is never switched, whoever asks.
    if (env_.units && agent.state.kind != BackgroundAgent::State::unknown && safeLabel(agent.id) && !agent.id.startsWith(u'-') &&
        UnitReader::ownUnit(agent.id, agent.plist, env_.unitFolder)) {
      if (agent.enabled) {
        // Without waiting for the stop: the rescan shows where it got.
        env_.units({QStringLiteral("disable"), QStringLiteral("--now"), QStringLiteral("--no-block"), QStringLiteral("--"), agent.id});
      } else {
        // A unit masked by the user cannot be enabled until it is unmasked.
        env_.units({QStringLiteral("unmask"), QStringLiteral("--"), agent.id});
        env_.units({QStringLiteral("enable"), QStringLiteral("--now"), QStringLiteral("--no-block"), QStringLiteral("--"), agent.id});
      }
    }
  } else if (safeLabel(agent.id) && env_.run) {
    const QString domain = QStringLiteral("gui/") + env_.uid;
    const QString target = domain + u'/' + agent.id;
    if (agent.enabled) {
      env_.run(kLaunchctl, {QStringLiteral("bootout"), target});
      env_.run(kLaunchctl, {QStringLiteral("disable"), target});
    } else {
      env_.run(kLaunchctl, {QStringLiteral("enable"), target});
      env_.run(kLaunchctl, {QStringLiteral("bootstrap"), domain, agent.plist});
    }
  }
  // What launchd really did shows with the next scan.
  refreshAgents();
  Changes::announce(Changes::startup, this);
}

void StartupModel::removeLogin(const LoginItem& given) {
  const LoginItem item = given;  // `given` may be one of the rows replaced below
  const Changes::Source self(this);  // this model lists the change itself
  const auto newest = [] { return Journal::shared().entries().isEmpty() ? QUuid() : Journal::shared().entries().first().id; };
  const QUuid before = newest();
  removeError_ = env_.logins.remove ? env_.logins.remove(item) : std::optional<QString>(L("Erreur"));
  if (!removeError_) Changes::announce(Changes::startup, this);
  loginBack_.reset();
  undoError_.reset();
  if (!removeError_) {
    RemovedLogin removed{item.id, item.file.isEmpty() ? QString() : QFileInfo(item.file).fileName(), std::nullopt, QUuid()};
    // The journal's row written just now is the removal's: its undo.
    if (!item.file.isEmpty() && newest() != before) {
      const JournalEntry& e = Journal::shared().entries().first();
      removed.entry = e.id;
      const auto it = std::find_if(e.items.cbegin(), e.items.cend(), [&](const JournalEntry::Item& i) {
        return i.original == item.file && i.inTrash && !i.restoredAt;
      });
      if (it != e.items.cend()) removed.moved = Moved{it->original, *it->inTrash};
    }
    lastRemoved_ = removed;
    if (env_.logins.relist && env_.logins.list) {
      relistLogins();
    } else {
      loginItems_.removeIf([&](const LoginItem& i) { return i.id == item.id; });
    }
  }
  Q_EMIT changed();
}

void StartupModel::relistLogins() {
  const LoginItems::Listing listing = env_.logins.list();
  loginItems_ = listing.error ? QList<LoginItem>{} : listing.items;
  loginError_ = listing.error;
  dropStaleOutcomes();
}

void StartupModel::dropStaleOutcomes() {
  // An outcome stays while what it reports holds: the item still away, or still back. Reversed by
  // hand ("Rouvrir au démarrage", or removed again), its banner and its undo go.
  const auto listedOn = [this](const QString& name) {
    return std::any_of(loginItems_.cbegin(), loginItems_.cend(), [&](const LoginItem& i) { return i.id == name && !i.off; });
  };
  if (lastRemoved_ && !undoing_ && listedOn(lastRemoved_->name)) lastRemoved_.reset();
  if (loginBack_ && !listedOn(*loginBack_)) loginBack_.reset();
}

void StartupModel::restoreLogin(const LoginItem& given) {
  const LoginItem item = given;  // `given` may be one of the rows replaced below
  const Changes::Source self(this);
  removeError_ = env_.logins.restore ? env_.logins.restore(item) : std::optional<QString>(L("Erreur"));
  if (!removeError_) Changes::announce(Changes::startup, this);
  if (!removeError_ && env_.logins.list) {
    relistLogins();
  }
  Q_EMIT changed();
}

void StartupModel::undoRemoveLogin() {
  if (!lastRemoved_ || undoing_) return;
  const RemovedLogin removed = *lastRemoved_;
  const Changes::Source self(this);
  const auto finish = [this, removed](bool back) {
    undoing_ = false;
    lastRemoved_.reset();
    if (back) loginBack_ = removed.name;
    else if (removed.moved && !Platform::existsNoFollow(removed.moved->inTrash))
      undoError_ = L("La Corbeille a été vidée : impossible de remettre %@.", removed.name);
    else
      undoError_ = L("Glimbo n'a pas pu remettre %@ au démarrage.", removed.name);
    if (env_.logins.list) relistLogins();
    Q_EMIT changed();
  };
  // The removal's row of the journal is put back, as the journal screen does it.
  Journal& journal = Journal::shared();
  const auto it = std::find_if(journal.entries().cbegin(), journal.entries().cend(),
                               [&](const JournalEntry& e) { return !removed.entry.isNull() && e.id == removed.entry; });
  // The hiding entry first: it stands where the user's own entry goes back.
  const int undone = it != journal.entries().cend() ? journal.undoMade(JournalEntry(*it)) : 0;
  if (!removed.moved) {
    finish(undone > 0);
    return;
  }
  // The user's own entry, as this run moved it; the put-back replaces nothing that came since.
  undoing_ = true;
  Q_EMIT changed();
  PutBack::run(this, journal, {*removed.moved}, [this, finish](const PutBack::Outcome& out) {
    const Changes::Source self(this);
    finish(!out.back.isEmpty());
  });
}

void StartupModel::scanStalls() {
  if (stallsScanning_) return;
  stallsScanning_ = true;
  Q_EMIT changed();
  Background::run(this, [env = env_] { return env.journal ? StallReader::readJournalStalls(env) : StallReader::readStalls(env); }, [this](const StallReader::Stalls& s) {
    stallsUnreadable_ = s.unreadable;
    stalls_ = s.reports;
    stallsDecoded_ = s.decoded;
    culprits_ = s.culprits;
    stallsScanning_ = false;
    stallsScanned_ = true;
    Q_EMIT changed();
  });
}

// ---- Login items ----

namespace {
JournalTitle removedTitle(const LoginItem& item) {
  return JournalTitle::both([&item] { return L("« %@ » retiré du démarrage", item.id); });
}
JournalTitle reopenedTitle(const LoginItem& item) {
  return JournalTitle::both([&item] { return L("« %@ » rouvert au démarrage", item.id); });
}

// A hiding entry as it stands, for the journal: its undo writes it again or removes it.
std::optional<QByteArray> entryText(const QString& file) {
  return Platform::readOutsideFile(file, 64 * 1024, Platform::Links::refuse);
}

// An entry file of the user's goes to the Trash, journalled under `title` with what `more` adds,
// so that it can be put back.
bool trashEntry(const LoginItem& item, const JournalTitle& title, const std::function<void(Journal::Removed&)>& more = {}) {
  const qint64 size = Disk::size(item.file);
  const Journal::Removal removal = Journal::shared().begin(JournalEntry::Kind::file, title, {{item.file, size}});
  const std::optional<Moved> moved = Disk::trashKeepingTrace(item.file);
  if (!moved) {
    removal.nothingMoved();
    return false;
  }
  Journal::Removed what{.freed = size, .moved = {*moved}, .sizes = {{item.file, size}}};
  if (more) more(what);
  removal.done(what);
  Stats::addTrashed(size);
  return true;
}

// Writes the user's entry that hides a system entry; `what` gets the file written.
bool hideSystemEntry(const QString& userFolder, const LoginItem& item, Journal::Removed& what) {
  const QString fileName = QFileInfo(item.file).fileName();
  if (!Platform::hideAutostartEntry(userFolder, fileName, item.id)) return false;
  const QString written = userFolder + u'/' + fileName;
  if (const std::optional<QByteArray> text = entryText(written)) what.made.append({written, JournalEntry::Made{*text, false}});
  return true;
}
}  // namespace

LoginItems LoginItems::autostart(const QString& userFolder, const QStringList& systemFolders) {
  LoginItems l;
  l.relist = true;
  l.list = [userFolder, systemFolders] {
    Listing out;
    for (const Platform::MergedAutostartEntry& e : Platform::mergedAutostartEntries(userFolder, systemFolders))
      out.items << LoginItem{e.name, e.file, e.icon, e.system, e.off};
    return out;
  };
  l.remove = [userFolder](const LoginItem& item) -> std::optional<QString> {
    // The file comes from the listing: only the user's own folder is ever written or emptied.
    const bool inUserFolder = QFileInfo(item.file).absolutePath() == QDir(userFolder).absolutePath();
    if (item.off || (!item.system && !inUserFolder)) return L("Erreur");
    // A system entry keeps starting unless the user's folder hides it; the user's own copy over
    // it goes to the Trash first. One journal row holds both.
    bool hidden = true;
    const auto hide = [&](Journal::Removed& what) {
      if (item.system) hidden = hideSystemEntry(userFolder, item, what);
    };
    if (inUserFolder) {
      if (!trashEntry(item, removedTitle(item), hide)) return L("Erreur");
    } else {
      Journal::Removed what;
      hide(what);
      Journal::shared().add(JournalEntry::Kind::file, removedTitle(item), what);
    }
    if (!hidden) return L("Erreur");
    return std::nullopt;
  };
  l.restore = [userFolder](const LoginItem& item) -> std::optional<QString> {
    if (!item.off) return L("Erreur");
    const QString fileName = QFileInfo(item.file).fileName();
    const QString hiding = userFolder + u'/' + fileName;
    const std::optional<QByteArray> text = entryText(hiding);
    if (Platform::unhideAutostartEntry(userFolder, fileName)) {
      // Its undo from the journal writes the hiding entry again.
      Journal::Removed what;
      if (text) what.made.append({hiding, JournalEntry::Made{*text, true}});
      Journal::shared().add(JournalEntry::Kind::file, reopenedTitle(item), what);
      return std::nullopt;
    }
    // An entry of the user's that hides and holds more: it goes to the Trash, so nothing is lost.
    if (QFileInfo(item.file).absolutePath() != QDir(userFolder).absolutePath()) return L("Erreur");
    // Its put-back from the journal hides the entry again.
    if (!trashEntry(item, reopenedTitle(item))) return L("Erreur");
    return std::nullopt;
  };
  return l;
}

LoginItems LoginItems::systemEvents() {
  LoginItems l;
  l.list = [] {
    const Shell::ScriptResult r = Shell::appleScript(SystemEvents::listLoginItemsScript());
    Listing out;
    out.error = r.error;
    if (!r.error)
      for (const QString& name : SystemEvents::loginItemNames(r.result.value_or(QString()))) out.items << LoginItem{name};
    return out;
  };
  l.remove = [](const LoginItem& item) { return Shell::appleScript(SystemEvents::deleteLoginItemScript(item.id)).error; };
  return l;
}
