/*
 * Holds the application list the screens show and carries an uninstall from the choice of an
 * application to its undo. Slow work goes through start(), which runs it on the pool with copies
 * of what it needs, lets a handler update the members on this object's thread, then signals
 * changed(). The expected order is load(), prepare() to gather support files, uninstall(), then
 * perhaps revert(). uninstall() leaves the moved items in undo_ and their file numbers in
 * undoIDs_; revert() and markStale() work from what is left there. Flags such as uninstalling_ and
 * reverting_ keep two runs of the same operation from overlapping.
 */
#include "Apps/AppsModel.h"

#include <QThread>
#include <chrono>
#include <cmath>
#include <thread>

#include "Core/Background.h"
#include "Core/Changes.h"
#include "Core/Clock.h"
#include "Core/Demo.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Core/PutBack.h"
#include "Core/Stats.h"

AppsModel::AppsModel() : AppsModel(AppsEnv::system()) {}

// The journal is not owned: the destructor deletes nothing, so one passed here must outlive the
// model. Null means the shared journal.
AppsModel::AppsModel(AppsEnv env, Journal* journal, QObject* parent)
    : QObject(parent), env_(std::move(env)), journal_(journal) {}

AppsModel::~AppsModel() = default;

Journal& AppsModel::journal() const { return journal_ ? *journal_ : Journal::shared(); }

// Runs `work` on the thread pool and hands its result to `done` back on this object's thread.
template <typename T, typename Work, typename Done>
void AppsModel::start(Work work, Done done) {
  // The handler runs before the signal, so listeners see its whole update at once and handlers
  // need not emit changed() themselves.
  Background::run(this, std::move(work), [this, done](const T& result) {
    done(result);
    Q_EMIT changed();
  });
}

// ---- Edits ----

void AppsModel::setApps(const QList<InstalledApp>& apps) {
  // There is no test for an unchanged list here: two applications compare equal on their id alone,
  // so a new size or date would go unnoticed.
  apps_ = apps;
  Q_EMIT changed();
}

void AppsModel::setLastScan(const std::optional<QDateTime>& date) {
  lastScan_ = date;
  Q_EMIT changed();
}

void AppsModel::setSearch(const QString& text) {
  // Setting the same text again stays silent, which spares listeners a needless refresh.
  if (search_ == text) return;
  search_ = text;
  Q_EMIT changed();
}

void AppsModel::setSortBySize(bool bySize) {
  if (sortBySize_ == bySize) return;
  sortBySize_ = bySize;
  Q_EMIT changed();
}

void AppsModel::setTarget(const std::optional<InstalledApp>& app) {
  target_ = app;
  Q_EMIT changed();
}

void AppsModel::setLeftoverSelected(const QUuid& id, bool selected) {
  for (Leftover& l : leftovers_)
    if (l.id == id) l.selected = selected;
  Q_EMIT changed();
}

// ---- Inventory ----

void AppsModel::load() {
  loading_ = true;
  // Cleared before the scan rather than after it, so a change reported while the scan runs marks
  // the list stale again.
  stale_ = false;
  // A new reading outdates what the last undo said, but for the one that undo starts itself.
  if (!outcomeFresh_) {
    restored_.reset();
    undoFailed_.reset();
  }
  outcomeFresh_ = false;
  Q_EMIT changed();
  // The worker gets its own copy of the environment and never reads the model's members from
  // another thread.
  start<QList<InstalledApp>>([env = env_] { return scanApps(env); },
                             [this](const QList<InstalledApp>& result) {
                               apps_ = result;
                               loading_ = false;
                               lastScan_ = Clock::now();
                               // Comes after apps_ is replaced, because running processes are
                               // matched against the list held at that moment.
                               readRunning();
                             });
}

void AppsModel::readRunning() {
  // The demonstration's applications are not this machine's: none of them runs here.
  if (Demo::active || !env_.runningApps) return;
  Background::latest(this, runningReads_, [read = env_.runningApps] { return read(); },
                     [this](const QList<RunningApp>& now) {
                       QSet<QString> ids;
                       for (const InstalledApp& app : apps_)
                         for (const RunningApp& r : now)
                           if (isInstance(app, r)) {
                             ids.insert(app.id);
                             // One matching process is enough to count the application as running,
                             // however many instances it has.
                             break;
                           }
                       // Repeated readings that find the same set do not signal, so regular
                       // polling causes no redraws.
                       if (ids == running_) return;
                       running_ = ids;
                       Q_EMIT changed();
                     });
}

void AppsModel::markStale() {
  stale_ = true;
  // While an undo runs, its outcome and undo_ are left alone: the handler in revert() still
  // compares its results with that list.
  if (!reverting_ && (restored_ || undoFailed_)) {
    restored_.reset();
    undoFailed_.reset();
    Q_EMIT changed();
  }
  if (reverting_ || undo_.isEmpty()) return;
  // A Trash copy gone, or its place taken again, cannot be put back from this screen any more.
  const qsizetype trimmed = undo_.removeIf(
      [](const Moved& m) { return !Platform::existsNoFollow(m.inTrash) || Platform::existsNoFollow(m.original); });
  if (!trimmed) return;
  // With nothing left to put back, the removal record goes too, and revert() then returns at once.
  if (undo_.isEmpty()) lastRemoved_.reset();
  Q_EMIT changed();
}

// ---- Uninstall flow ----

void AppsModel::prepare(const InstalledApp& app) {
  // Each search carries a fresh token. Choosing A, then B, then A again gives three tokens, so the
  // first result for A is dropped although the id matches.
  const QUuid token = QUuid::createUuid();
  leftoverSearch_ = token;
  target_ = app;
  leftovers_.clear();
  leftoversOwner_.reset();
  // uninstall() refuses to start while this is set, so an application cannot leave before its
  // support files have been listed.
  findingLeftovers_ = true;
  QSet<QString> others;
  for (const InstalledApp& a : apps_)
    if (a.bundleID) others.insert(a.bundleID->toLower());
  Q_EMIT changed();
  start<QList<Leftover>>([app, others, env = env_] { return findLeftovers(app, others, env); },
                         [this, token, app](const QList<Leftover>& result) {
                           // A search superseded by another choice, a cancel or an uninstall is dropped.
                           if (leftoverSearch_ != token || !target_ || target_->id != app.id) return;
                           leftovers_ = result;
                           leftoversOwner_ = app.id;
                           findingLeftovers_ = false;
                         });
}

void AppsModel::cancelUninstall() {
  // A new token matches no running search, so a result that arrives later cannot fill the cleared
  // list.
  leftoverSearch_ = QUuid::createUuid();
  leftovers_.clear();
  leftoversOwner_.reset();
  findingLeftovers_ = false;
  target_.reset();
  Q_EMIT changed();
}

namespace {
// What the worker reports back. The handler tests it in order: not closed, application gone,
// Flatpak refused, and otherwise the application could not be moved to the Trash.
struct UninstallOutcome {
  bool closed = false;
  bool bundleMoved = false;  // the application is gone: in the Trash, or removed by Flatpak
  bool flatpakFailed = false;
  qint64 trashed = 0;        // what of the total went to the Trash
  qint64 total = 0;
  qsizetype files = 0;       // the chosen hidden files that went
  QList<Moved> moved;
  QStringList notMoved;
  QHash<QString, quint64> ids;
};
}  // namespace

void AppsModel::uninstall() {
  // Needs a chosen application, a finished search and no uninstall under way; otherwise the call
  // does nothing.
  if (!target_ || findingLeftovers_ || uninstalling_) return;
  // A copy, since the target may be cleared or changed while the worker runs.
  const InstalledApp app = *target_;
  QList<Leftover> chosen;
  // Selected files count only when they were found for this very application, never those of an
  // earlier choice.
  if (leftoversOwner_ == app.id)
    for (const Leftover& l : leftovers_)
      if (l.selected) chosen << l;
  if (!env_.canUninstall(app)) return;
  const QStringList own = ownPaths(app);
  if (!app.flatpak() && own.isEmpty()) return;
  // What must go first: Flatpak's deployment, or the application's own place.
  const QString first = app.flatpak() ? app.url : own.first();
  leftoverSearch_ = QUuid::createUuid();
  uninstalling_ = true;
  notClosed_.reset();
  notRemoved_.reset();
  Q_EMIT changed();
  // The application's whole size sits on its first item and its menu entry counts 0, so nothing is
  // counted twice. An application of 500 with an entry and a leftover of 20 is planned as 500, 0
  // and 20.
  QList<std::pair<QString, qint64>> planned{{first, app.size}};
  for (const QString& p : own.mid(app.flatpak() ? 0 : 1)) planned.append({p, 0});
  for (const Leftover& l : chosen) planned.append({l.url, l.size});
  const Journal::Removal removal = journal().beginLater(
      JournalEntry::Kind::uninstall, JournalTitle::both([&app] { return L("%@ désinstallée", app.name); }), planned);

  start<UninstallOutcome>(
      [app, own, chosen, env = env_, removal] {
        // Nothing is closed or moved until the pending journal entry is written, so a removal cut
        // short still leaves a record.
        removal.waitUntilWritten();
        UninstallOutcome out;
        out.closed = closeAndWait(app, env.quitTimeout, env);
        if (!out.closed) return out;
        if (app.flatpak()) {
          // Flatpak removes its own applications; they come back by installing them again.
          if (!env.removeFlatpak || !env.removeFlatpak(app)) {
            out.flatpakFailed = true;
            return out;
          }
          out.bundleMoved = true;
          // Counted in the total but not as trashed. A Flatpak application of 300 with leftovers
          // of 20 gives a total of 320, of which 20 is in the Trash.
          out.total = app.size;
        } else {
          // Only what the scan saw: a folder put in its place since stays.
          const auto seenAt = [&app](const QString& p) { return p == app.url ? app.seen : app.entrySeen; };
          const std::optional<Moved> bundle = env.moveToTrash ? env.moveToTrash(own.first(), seenAt(own.first())) : std::nullopt;
          // Leftovers never go without their application.
          if (!bundle) return out;
          out.bundleMoved = true;
          out.moved << *bundle;
          out.total = app.size;
          out.trashed = app.size;
          // Its menu entry goes with it: a launcher of nothing is no use.
          for (const QString& p : own.mid(1)) {
            if (const std::optional<Moved> m = env.moveToTrash(p, seenAt(p))) out.moved << *m;
            else out.notMoved << p;
          }
        }
        for (const Leftover& l : chosen) {
          if (const std::optional<Moved> m = env.moveToTrash(l.url, l.seen)) {
            out.moved << *m;
            ++out.files;
            out.total += l.size;
            out.trashed += l.size;
          } else {
            // One file that cannot be moved does not stop the others; it is reported and left out
            // of the totals.
            out.notMoved << l.url;
          }
        }
        // File numbers are taken once the items are in the Trash, keyed by their path there, so
        // the undo can tell them from later files of the same name. An item whose number cannot be
        // read gets no entry.
        for (const Moved& m : out.moved)
          if (const auto id = Journal::fileID(m.inTrash)) out.ids.insert(m.inTrash, *id);
        return out;
      },
      [this, app, first, chosen, removal](const UninstallOutcome& out) {
        const Changes::Source self(this);  // the list drops the application itself
        // When the application did not quit, undo_ and lastRemoved_ keep their values, so an
        // earlier uninstall can still be undone.
        if (!out.closed) {
          notClosed_ = app.name;
        } else if (out.bundleMoved) {
          apps_.removeIf([&](const InstalledApp& a) { return a.id == app.id; });
          lastRemoved_ = Removed{app.name, out.total, app.trashable(), out.trashed, app.kind == AppKind::launcher, out.files};
          undo_ = out.moved;
          undoIDs_ = out.ids;
          notMoved_ = out.notMoved;
          restored_.reset();
          undoFailed_.reset();
          Stats::addTrashed(out.trashed);
          // What Flatpak removed is freed for good.
          if (!app.trashable()) Stats::addFreed(app.size);
          QHash<QString, qint64> sizes{{first, app.size}};
          for (const Leftover& l : chosen) sizes.insert(l.url, l.size);
          removal.done({.freed = out.total, .moved = out.moved, .sizes = sizes});
          // Flatpak's removal is no move the journal announces.
          if (!app.trashable()) Changes::announce(Changes::apps, this, {app.url});
          blocked_.reset();
        } else if (out.flatpakFailed) {
          notRemoved_ = app.name;
        } else {
          blocked_ = app.name;
          if (env_.reveal) env_.reveal(first);
        }
        // Nothing moved: the pending entry goes.
        if (!out.closed || !out.bundleMoved) removal.nothingMoved();
        // Another application may have been chosen meanwhile; that choice is kept.
        if (target_ && target_->id == app.id) target_.reset();
        uninstalling_ = false;
      });
}

void AppsModel::revert() {
  // A second press while the first undo runs would find nothing left and report a lost Trash.
  if (!lastRemoved_ || reverting_) return;
  const QString name = lastRemoved_->name;
  // After Flatpak's removal only the application's files are in the Trash.
  const bool appInTrash = lastRemoved_->appInTrash;
  const QHash<QString, quint64> ids = undoIDs_;
  PutBack::Options checked;
  // A Trash copy that is gone or was replaced by another file is not put back.
  checked.allowed = [ids](const Moved& m) {
    // An item with no recorded number is allowed through. One with a number must still have it,
    // and a vanished copy yields none, so it fails the comparison.
    return !ids.contains(m.inTrash) || Journal::fileID(m.inTrash) == ids.value(m.inTrash);
  };
  // Also tells markStale() to leave undo_ as it is until the handler below has run.
  reverting_ = true;
  PutBack::run(
      this, journal(), undo_,
      [this, name, ids, appInTrash](const PutBack::Outcome& out) {
        reverting_ = false;
        QSet<QString> backPaths;
        for (const Moved& m : out.back) backPaths.insert(m.original);
        // uninstall() puts the application's own item first in undo_, ahead of its menu entry and
        // leftovers. When Flatpak removed the application there is no such item to wait for.
        const bool appBack = !appInTrash || (!undo_.isEmpty() && backPaths.contains(undo_.first().original));
        QList<Moved> remaining;
        // Keeps for another try only what did not come back, is still in the Trash and is still
        // the same file.
        for (const Moved& m : undo_) {
          if (backPaths.contains(m.original) || !Platform::existsNoFollow(m.inTrash)) continue;
          if (ids.contains(m.inTrash) && Journal::fileID(m.inTrash) != ids.value(m.inTrash)) continue;
          remaining << m;
        }
        const qsizetype before = undo_.size();
        undo_ = remaining;
        notMoved_.clear();
        if (remaining.isEmpty()) lastRemoved_.reset();
        // Success means every item returned. Of three items, three back is a full restore; two
        // back with the third still in the Trash leaves one to retry; two back with the third gone
        // is a partial restore that cannot be retried.
        if (appBack && out.back.size() == before && !out.back.isEmpty()) {
          restored_ = name;
          restoredFilesOnly_ = !appInTrash;
          undoFailed_.reset();
        } else {
          restored_.reset();
          if (!remaining.isEmpty()) {
            undoFailed_ = L("%@ n'a pas pu être remise en entier : un élément du même nom est déjà à sa place. Le reste est toujours dans la Corbeille.", name);
            if (env_.reveal) env_.reveal(remaining.first().inTrash);
          } else if (!out.back.isEmpty()) {
            undoFailed_ = L("%@ n'a été remise qu'en partie : une partie de ses fichiers n'est plus dans la Corbeille.", name);
          } else {
            undoFailed_ = L("La Corbeille a été vidée : impossible de remettre %@.", name);
          }
        }
        // Must be set before load(), which would otherwise erase the outcome just stored; load()
        // clears the flag again, so the next reading drops the message.
        outcomeFresh_ = true;
        load();
        Q_EMIT changed();
      },
      checked);
}

QStringList AppsModel::ownPaths(const InstalledApp& app, const AppsEnv& env) {
  QStringList out;
  if (!app.trashable()) return out;
  if (app.kind != AppKind::launcher) out << app.url;
  const QString& entry = app.entry;
  // An empty folder is ruled out because its prefix would be a lone slash, which any absolute path
  // matches. The added slash keeps a sibling out: with "/home/u/apps", the entry
  // "/home/u/apps-old/x.desktop" is not taken.
  if (!entry.isEmpty() && entry != app.url && !env.userEntries.isEmpty() && entry.startsWith(env.userEntries + u'/') &&
      Platform::existsNoFollow(entry))
    out << entry;
  return out;
}

// ---- Running instances ----

bool AppsModel::isInstance(const InstalledApp& app, const RunningApp& r) {
  if (!r.bundlePath) return false;
  // Both sides are resolved, so an application started through a symbolic link still matches its
  // listed place.
  const QString path = resolved(app.url);
  const QString from = resolved(*r.bundlePath);
  if (from == path) return true;
  // A bundle's helpers are not the application; the programs of an install folder or of a
  // Flatpak deployment are.
  return app.kind != AppKind::bundle && app.kind != AppKind::appImage && from.startsWith(path + u'/');
}

QList<RunningApp> AppsModel::running(const InstalledApp& app, const AppsEnv& env) {
  QList<RunningApp> out;
  if (!env.runningApps) return out;
  for (const RunningApp& r : env.runningApps())
    if (isInstance(app, r)) out << r;
  return out;
}

QList<RunningApp> AppsModel::running(const InstalledApp& app) { return running(app, AppsEnv::system()); }

bool AppsModel::closeAndWait(const InstalledApp& app, double timeout) { return closeAndWait(app, timeout, AppsEnv::system()); }

bool AppsModel::closeAndWait(const InstalledApp& app, double timeout, const AppsEnv& env) {
  // The list is taken once: an instance started after this point is neither asked to quit nor
  // waited for.
  const QList<RunningApp> instances = running(app, env);
  if (instances.isEmpty()) return true;
  for (const RunningApp& r : instances)
    if (env.quit) env.quit(r);
  // Blocks the calling thread until the end or the timeout, so it belongs on a worker. The answer
  // of quit() is ignored; only hasEnded() decides, and without that function the wait runs out and
  // returns false.
  return wait(timeout, 0.1, [&] {
    for (const RunningApp& r : instances)
      if (!env.hasEnded || !env.hasEnded(r)) return false;
    return true;
  });
}

bool AppsModel::wait(double upTo, double every, const std::function<bool()>& until) {
  using Clock = std::chrono::steady_clock;
  // A negative limit becomes zero. An infinite or undefined one becomes 1e9 seconds, about 31
  // years, which still fits the clock's nanosecond count where a cast from infinity would not.
  const auto limit = std::chrono::duration<double>(std::isfinite(upTo) ? qMax(0.0, upTo) : 1e9);
  const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(limit);
  const auto pause = std::chrono::nanoseconds(qint64(qMax(0.0, every) * 1e9));
  for (;;) {
    // Tested before the deadline, so a limit of zero still checks once and a condition met during
    // the last pause still counts. The return can come up to one pause late.
    if (until()) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pause);
  }
}
