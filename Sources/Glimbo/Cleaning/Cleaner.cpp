/*
 * Runs the cleaning engine: it scans for categories, deletes or trashes the ticked items, empties
 * the Trash and puts trashed items back. One run at a time is allowed: each entry point tests
 * busy(), and scan, clean and emptying pass through start(), which works on the thread pool from
 * copies and publishes on this object's thread. A scan fills categories_, the edits change its
 * ticks, and clean() hands a filtered copy to runJobs(). Items are compared with the guard
 * recorded at scan time just before removal, so a list that has aged does not remove something
 * else. clean() leaves undo_ and undoSizes_ behind for revert().
 */
#include "Cleaning/Cleaner.h"

#include "Core/Freshness.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

#include "Cleaning/AITools.h"
#include "Cleaning/RunningApps.h"
#include "Core/Background.h"
#include "Core/Changes.h"
#include "Core/Clock.h"
#include "Core/Fmt.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Core/PutBack.h"
#include "Core/Stats.h"
#include "Platform/Trash.h"

Cleaner::Cleaner() : Cleaner(CleanEnv::system()) {}

Cleaner::Cleaner(CleanEnv env, Journal* journal, QObject* parent)
    : QObject(parent), env_(std::move(env)), journal_(journal), clock_([] { return Clock::now(); }) {}

Cleaner::~Cleaner() = default;

// Resolved at each use: a null journal_ stands for the shared journal.
Journal& Cleaner::journal() const { return journal_ ? *journal_ : Journal::shared(); }

// Runs `work` on the thread pool and hands its result to `done` back on this object's thread.
template <typename T, typename Work, typename Done>
void Cleaner::start(Run run, Work work, Done done) {
  // Set before the work is handed over, so that a call made while it runs is refused by busy().
  busy_ = run;
  Background::run(this, std::move(work), [this, done](const T& result) {
    // Cleared before `done` and the signals, so a slot connected to finished() may start the next
    // run at once. `done` sets the fields directly, and one changed() then publishes them
    // together.
    busy_ = Run::none;
    done(result);
    Q_EMIT changed();
    Q_EMIT finished();
  });
}

// ---- Edits ----

namespace {
bool anyItemSelected(const CleanCategory& c) {
  return std::any_of(c.items.cbegin(), c.items.cend(), [](const CleanItem& i) { return i.selected; });
}
}  // namespace

void Cleaner::setCategories(const QList<CleanCategory>& categories) {
  categories_ = categories;
  Q_EMIT changed();
}

// Leaves doneAt_ alone: a done phase set here is aged by the time of the last clean or emptying,
// or not at all when there was none.
void Cleaner::setPhase(const Phase& phase) {
  phase_ = phase;
  Q_EMIT changed();
}

void Cleaner::setLastScan(const std::optional<QDateTime>& date) {
  lastScan_ = date;
  Q_EMIT changed();
}

// Changes the category's own flag only, whatever its items' ticks; setTicked() is the variant that
// keeps the two consistent.
void Cleaner::setSelected(const QString& categoryId, bool selected) {
  for (CleanCategory& c : categories_)
    if (c.id == categoryId) c.selected = selected;
  Q_EMIT changed();
}

void Cleaner::setExpanded(const QString& categoryId, bool expanded) {
  for (CleanCategory& c : categories_)
    if (c.id == categoryId) c.expanded = expanded;
  Q_EMIT changed();
}

void Cleaner::setItemSelected(const QString& categoryId, const QUuid& itemId, bool selected) {
  for (CleanCategory& c : categories_) {
    if (c.id != categoryId) continue;
    // Under an unticked category the items may still carry ticks that the boxes do not show. With
    // A and B ticked underneath, ticking B must select B alone, so A is cleared; otherwise A would
    // be cleaned unseen.
    const bool alone = selected && !c.selected;
    if (alone) c.selected = true;
    for (CleanItem& i : c.items) {
      if (i.id == itemId) i.selected = selected;
      else if (alone) i.selected = false;
    }
    if (!selected && !anyItemSelected(c)) c.selected = false;
  }
  Q_EMIT changed();
}

void Cleaner::setTicked(const QString& categoryId, bool on) {
  for (CleanCategory& c : categories_) {
    if (c.id != categoryId) continue;
    c.selected = on;
    // Ticks kept from before win: with one of three items still ticked, only that one comes back.
    // All three are ticked only when none was.
    if (on && !anyItemSelected(c))
      for (CleanItem& i : c.items) i.selected = true;
  }
  Q_EMIT changed();
}

bool Cleaner::ticked(const CleanCategory& c) { return c.selected && anyItemSelected(c); }

bool Cleaner::ticked(const CleanCategory& c, const CleanItem& item) { return c.selected && item.selected; }

// undoSizes_ is not touched, so a later revert() takes off lastTrashed_ only the sizes that the
// last clean recorded.
void Cleaner::setUndo(const QList<Moved>& undo) {
  undo_ = undo;
  Q_EMIT changed();
}

void Cleaner::setUndoneCount(const std::optional<int>& count) {
  undoneCount_ = count;
  Q_EMIT changed();
}

void Cleaner::setLastTrashed(qint64 bytes) {
  lastTrashed_ = bytes;
  Q_EMIT changed();
}

void Cleaner::setTrashFailures(int count) {
  trashFailures_ = count;
  Q_EMIT changed();
}

// ---- Reading ----

QList<Moved> Cleaner::undoAvailable() const {
  // Links are not followed on either side: a dangling link at the original place still occupies
  // it, and a trashed link counts as present even when its target is gone.
  QList<Moved> out;
  for (const Moved& m : undo_)
    if (Platform::existsNoFollow(m.inTrash) && !Platform::existsNoFollow(m.original)) out << m;
  return out;
}

const CleanCategory* Cleaner::trashCategory() const {
  for (const CleanCategory& c : categories_)
    if (c.mode == CleanMode::emptyTrash) return &c;
  return nullptr;
}

// Goes through the same filter as clean(), so the Trash and categories that need access add
// nothing to the sum.
qint64 Cleaner::selectedTotal() const {
  qint64 sum = 0;
  for (const CleanCategory& c : toClean(categories_)) sum += c.total();
  return sum;
}

// The Trash is excluded even when ticked; emptyTrash() is its one way out. Unticked items stay in
// the copies returned, and clean() drops them itself.
QList<CleanCategory> Cleaner::toClean(const QList<CleanCategory>& categories) {
  QList<CleanCategory> out;
  for (const CleanCategory& c : categories)
    if (c.selected && !c.needsAccess && c.mode != CleanMode::emptyTrash) out << c;
  return out;
}

QString Cleaner::emptyTrashMessage(int count, qint64 size) {
  const QString s = Fmt::bytes(size, false);
  if (count == 1) return L("1 élément (%@) sera supprimé pour de bon. Tu ne pourras pas le récupérer.", s);
  return L("%@ éléments (%@) seront supprimés pour de bon. Tu ne pourras pas les récupérer.", count, s);
}

// ---- Running applications ----

QSet<QString> Cleaner::runningKeys() { return RunningApps::keys(); }

// The comparison is case-sensitive and keys are lower-case, so callers pass a lower-case name.
bool Cleaner::isRunning(const QString& name, const QSet<QString>& keys) {
  for (const QString& k : keys) {
    if (k.isEmpty()) continue;
    if (name == k) return true;
    // The dot marks a whole word: key "editor" matches "editor.cache" but not "editorial".
    if (name.size() > k.size() && name.startsWith(k) && name.at(k.size()) == u'.') return true;
    // Only a dotted key may match in the middle of a name: "org.sample.app" marks
    // "group.org.sample.app" as running, while a plain "code" does not mark "vscode".
    if (k.contains(u'.') && name.contains(k)) return true;
  }
  return false;
}

// ---- Runs ----

bool Cleaner::scan() {
  if (busy()) return false;
  // undo_ and undoSizes_ survive a scan, so the last clean can still be put back after it; only
  // the figures of the outcome on show are reset.
  phase_ = {Phase::scanning, 0};
  undoneCount_.reset();
  lastTrashed_ = 0;
  trashFailures_ = 0;
  Q_EMIT changed();
  // Dated when it starts: a change seen from now on marks it stale, even before it ends.
  const QDateTime started = clock_();
  start<QList<CleanCategory>>(
      Run::scan, [env = env_] { return buildCategories(env); },
      [this, started](const QList<CleanCategory>& found) {
        categories_ = found;
        lastScan_ = started;
        phase_ = {Phase::ready, 0};
        // Other screens that show the same files (the browsers' caches) follow what was found.
        Changes::announce(Changes::cleaningScan, this);
      });
  // Cleared as the scan starts, not when it ends: a markStale() that arrives meanwhile sets it
  // again, and the next scanIfStale() scans once more.
  stale_ = false;
  return true;
}

bool Cleaner::scanIfStale() {
  if (busy()) return false;
  if (phase_.kind == Phase::idle) return scan();
  // The privacy screen's rule, which shows the same browsers' caches.
  if (phase_.kind == Phase::ready && Freshness::due(lastScan_, stale_, clock_())) return scan();
  // A ready phase is judged by the scan's date, a done phase by the outcome's: at exactly 1800
  // seconds it stays on show, at 1801 it is replaced by a scan.
  if (phase_.kind == Phase::done && stale_) return scan();
  // An outcome shown again long after is no longer what the disk holds.
  if (phase_.kind == Phase::done && doneAt_ && doneAt_->secsTo(clock_()) > staleAfterSeconds) return scan();
  return false;
}

void Cleaner::markStale() { stale_ = true; }

namespace {
// What a removal that failed part way took of a folder that is still the one the scan saw.
qint64 partlyRemoved(const CleanItem& item) {
  // Only a folder can be removed in part, and without a recorded identity nothing proves it is the
  // same one, so both cases count as 0.
  if (!item.guard.identity || item.guard.identity->kind != Platform::FileIdentity::Kind::folder) return 0;
  if (Platform::identity(item.url) != item.guard.identity) return 0;
  // Measured by difference: 500 MB at scan time with 120 MB left gives 380 MB. A folder that grew
  // since would give a negative figure, hence the floor at 0.
  const qint64 gone = item.size - Disk::size(item.url);
  return gone > 0 ? gone : 0;
}
}  // namespace

QList<Platform::TrashFolder> Cleaner::trashes(const CleanEnv& env) {
  QList<Platform::TrashFolder> out;
  // The paths are cleaned because emptyTrash() compares an item's parent folder with `files` as
  // text; a trailing slash or a doubled one would make no item match.
  const Platform::TrashFolder home{QDir::cleanPath(env.trash), env.trashInfo.isEmpty() ? QString() : QDir::cleanPath(env.trashInfo), {}};
  for (const Platform::TrashFolder& t : QList<Platform::TrashFolder>{home} + env.volumeTrashes) {
    if (t.files.isEmpty() || !Platform::existsNoFollow(t.files)) continue;
    // A Trash that is a link would send the emptying somewhere else entirely.
    if (!Platform::trashFolderSafe(t)) continue;
    out << t;
  }
  return out;
}

// Any doubt keeps the item. A pattern with no processRunning function to test it counts as a
// running owner, whereas an empty guard field sets no condition.
bool Cleaner::safeToRemove(const CleanItem& item, const QSet<QString>& keys, const CleanEnv& env) {
  if (!CleanItems::unchanged(item)) return false;
  if (!item.guard.ownerKey.isEmpty() && isRunning(item.guard.ownerKey, keys)) return false;
  if (!item.guard.ownerPattern.isEmpty() && (!env.processRunning || env.processRunning(item.guard.ownerPattern))) return false;
  if (!item.guard.currentLink.isEmpty() && AITools::linkPointsInto(item.guard.currentLink, item.url)) return false;
  return true;
}

// A failed or refused item is skipped and the rest go on. Items' ticks are not looked at, so the
// caller must pass selected items only, and an emptyTrash job matches neither branch and does
// nothing.
Cleaner::CleanResult Cleaner::runJobs(const QList<CleanCategory>& jobs, const CleanEnv& env) {
  // Taken now, so that an application started since the scan is spared too.
  const QSet<QString> keys = env.runningKeys ? env.runningKeys() : QSet<QString>();
  CleanResult r;
  for (const CleanCategory& job : jobs) {
    for (const CleanItem& item : job.items) {
      if (job.mode == CleanMode::delete_) {
        if (!safeToRemove(item, keys, env)) continue;
        if (!env.remove(item.url, item.guard.identity)) {
          // Partly removed (an unreadable subfolder stayed): what went is still journalled.
          if (const qint64 gone = partlyRemoved(item)) {
            r.deleted += gone;
            r.deletedList.append({item.url, gone});
          }
          continue;
        }
        r.deleted += item.size;
        r.deletedList.append({item.url, item.size});
      } else if (job.mode == CleanMode::trash) {
        // Moves to the Trash test only that the item is unchanged; the owner and link tests of
        // safeToRemove() apply to deletion for good.
        if (!CleanItems::unchanged(item)) continue;
        const std::optional<Moved> m = env.moveToTrash(item.url, item.guard.identity);
        if (!m) continue;
        r.moved << *m;
        r.trashed += item.size;
        // Companions follow only once the main item has moved. They have no recorded identity, add
        // nothing to `trashed`, and one that fails to move is left out of `moved` without undoing
        // the others.
        for (const QString& c : item.companions)
          if (const std::optional<Moved> mc = env.moveToTrash(c, std::nullopt)) r.moved << *mc;
      }
    }
  }
  return r;
}

bool Cleaner::clean() {
  if (busy()) return false;
  phase_ = {Phase::cleaning, 0};
  Q_EMIT changed();
  QList<CleanCategory> jobs;
  // Taken by value: the unticked items are dropped from this copy, while categories_ keeps them
  // for the screen.
  for (CleanCategory c : toClean(categories_)) {
    c.items.removeIf([](const CleanItem& i) { return !i.selected; });
    // A category with nothing to clean takes no part: the journal's title does not name it.
    if (!c.items.isEmpty()) jobs << c;
  }
  QList<std::pair<QString, qint64>> planned;
  for (const CleanCategory& j : jobs) {
    if (j.mode != CleanMode::trash) continue;
    for (const CleanItem& i : j.items) {
      planned.append({i.url, i.size});
      // Listed with 0 bytes so that the planned sizes add up to those of the main items, as
      // `trashed` does in runJobs().
      for (const QString& c : i.companions) planned.append({c, 0});
    }
  }
  // Written in both languages, so the journal reads in the one shown later. French writes the
  // categories in lower case; English keeps its capitals ("AI").
  const JournalTitle title = JournalTitle::both([&jobs] {
    QStringList titles;
    for (const CleanCategory& j : jobs) titles << Lk(j.title);
    const QString joined = titles.join(QStringLiteral(", "));
    return L("Nettoyage (%@)", I18n::showsEnglish() ? joined : joined.toLower());
  });
  const Journal::Removal removal = journal().beginLater(JournalEntry::Kind::cleanup, title, planned);
  start<CleanResult>(
      Run::clean,
      [jobs, env = env_, removal] {
        // Blocks the pool thread, not the main one: nothing is removed before the journal holds
        // the planned moves.
        removal.waitUntilWritten();
        return runJobs(jobs, env);
      },
      [this, jobs, removal](const CleanResult& r) {
        const Changes::Source self(this);  // this engine shows its own outcome
        undo_ = r.moved;
        // Holds main items only, keyed by original path. Companions therefore get no entry in
        // undoSizes_, and putting one back takes nothing off lastTrashed_.
        QHash<QString, qint64> sizes;
        for (const CleanCategory& j : jobs)
          for (const CleanItem& i : j.items) sizes.insert(i.url, i.size);
        undoSizes_.clear();
        for (const Moved& m : r.moved)
          if (sizes.contains(m.original)) undoSizes_.insert(m.original, sizes.value(m.original));
        // With 300 MB deleted and 200 MB trashed, the journal records 500 MB freed, while the
        // phase shows 300 MB and lastTrashed_ 200 MB, since trashed bytes still occupy the disk.
        removal.done({.freed = r.deleted + r.trashed, .moved = r.moved, .deleted = r.deletedList, .sizes = sizes});
        Stats::addFreed(r.deleted);
        Stats::addTrashed(r.trashed);
        lastTrashed_ = r.trashed;
        trashFailures_ = 0;
        phase_ = {Phase::done, r.deleted};
        doneAt_ = clock_();
      });
  return true;
}

Cleaner::Purged Cleaner::purge(const QList<CleanItem>& items) { return purge(items, CleanEnv::system()); }

// Tests neither busy() nor whether an owner runs, and writes no journal entry: the caller handles
// these with the returned list. An item that is already gone is not a failure; one that remains
// counts as failed even when part of it went, and that part is still added to `freed`.
Cleaner::Purged Cleaner::purge(const QList<CleanItem>& items, const CleanEnv& env) {
  Purged p;
  for (const CleanItem& item : items) {
    // Only what is still the item that was listed: one put in its place since is not touched.
    if (!CleanItems::unchanged(item)) continue;
    if (env.remove(item.url, item.guard.identity)) {
      p.freed += item.size;
      p.deleted.append({item.url, item.size});
    } else if (Platform::existsNoFollow(item.url)) {
      ++p.failed;
      if (const qint64 gone = partlyRemoved(item)) {
        p.freed += gone;
        p.deleted.append({item.url, gone});
      }
    }
  }
  return p;
}

bool Cleaner::emptyTrash() {
  if (busy()) return false;
  const CleanCategory* t = trashCategory();
  if (!t || t->needsAccess || t->items.isEmpty()) return false;
  // Copied before changed() is emitted: `t` points into categories_, which a slot may replace. The
  // items' ticks are not consulted, so the whole listed Trash is emptied.
  const QList<CleanItem> items = t->items;
  phase_ = {Phase::cleaning, 0};
  Q_EMIT changed();
  start<Purged>(
      Run::emptyTrash,
      [items, env = env_] {
        // Each Trash is opened once and listed again now: only what is still there, as the scan
        // identified it, goes, removed through the opened folders alone.
        Purged p;
        for (const Platform::TrashFolder& trash : trashes(env)) {
          Platform::OpenTrash opened(trash);
          if (!opened.isOpen()) continue;
          const QStringList present = opened.names();
          for (const CleanItem& item : items) {
            const QFileInfo fi(item.url);
            // Each item is handled by the Trash that directly contains it, so items from several
            // volumes can share one list. A name no longer present is passed over without counting
            // as a failure.
            if (fi.path() != trash.files || !present.contains(fi.fileName())) continue;
            const bool removed = env.removeFromTrash ? env.removeFromTrash(opened, fi.fileName(), item.guard.identity)
                                                     : opened.remove(fi.fileName(), item.guard.identity);
            if (removed) {
              p.freed += item.size;
              p.deleted.append({item.url, item.size});
            } else if (CleanItems::unchanged(item) && Platform::existsNoFollow(item.url)) {
              // Still the listed item, yet not (all) gone; one replaced since is no failure.
              ++p.failed;
              if (const qint64 gone = partlyRemoved(item)) {
                p.freed += gone;
                p.deleted.append({item.url, gone});
              }
            }
          }
        }
        return p;
      },
      [this, items](const Purged& p) {
        const Changes::Source self(this);
        // What the last clean moved may just have been erased, so its undo is withdrawn.
        undo_.clear();
        undoSizes_.clear();
        QHash<QString, qint64> sizes;
        for (const CleanItem& i : items)
          if (!sizes.contains(i.url)) sizes.insert(i.url, i.size);
        journal().add(JournalEntry::Kind::cleanup, JournalTitle::both([] { return L("Corbeille vidée"); }), p.freed, {}, p.deleted, sizes);
        Stats::addFreed(p.freed);
        lastTrashed_ = 0;
        trashFailures_ = p.failed;
        phase_ = {Phase::done, p.freed};
        doneAt_ = clock_();
      });
  return true;
}

bool Cleaner::revert() {
  if (busy()) return false;
  // Set by hand because PutBack::run() takes the place of start(); the callback must therefore
  // clear it and emit both signals itself.
  busy_ = Run::revert;
  PutBack::run(this, journal(), undoAvailable(), [this](const PutBack::Outcome& o) {
    busy_ = Run::none;
    // What came back is no longer in the Trash: the outcome says what is still there.
    for (const Moved& m : o.back) lastTrashed_ -= undoSizes_.take(m.original);
    // A scan since the clean has already reset lastTrashed_ to 0 while the sizes remain, so the
    // subtraction can go below zero.
    lastTrashed_ = std::max<qint64>(0, lastTrashed_);
    // Counts each path put back, companions included.
    undoneCount_ = int(o.back.size());
    // Emptied even when some items did not come back: this undo is offered once.
    undo_.clear();
    Q_EMIT changed();
    Q_EMIT finished();
  });
  return true;
}
