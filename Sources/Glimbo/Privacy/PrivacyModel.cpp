/*
 * Reads what the privacy review shows and moves the chosen browser files to the Trash. A reading
 * runs in the background on a copy of the sources, and publish() then replaces all the lists at
 * once on the model's thread. A cleaning takes the lists as last published, has its journal entry
 * written, moves the files in the background, then starts a new reading. changed() goes out at
 * each step, so listeners need only redraw from the getters. The flags measuring_ and cleaning_
 * keep a second reading or cleaning from starting over a running one.
 */
#include "Privacy/PrivacyModel.h"

#include <QTimer>

#include "Activity/ActivityModel.h"
#include "Cleaning/Cleaner.h"
#include "Core/Background.h"
#include "Core/Changes.h"
#include "Core/Clock.h"
#include "Core/Fmt.h"
#include "Core/Freshness.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Core/Stats.h"
#include "Privacy/BrowserCatalog.h"
#include "Privacy/Grants.h"
#include "Privacy/SafariExtensions.h"

PrivacySources PrivacySources::system(ActivityModel* activity) {
  PrivacySources s;
  s.browsers = [] {
    QList<BrowserData> out;
    for (const BrowserData& b : BrowserCatalog::detect(BrowserPlaces::system())) out << BrowserCatalog::measure(b);
    return out;
  };
  // This desktop keeps its permissions in the portals' store, not in permission databases.
  s.grants = [] { return PortalGrants::read(); };
  s.safari = [] { return SafariExtensions::scan(SafariExtensions::folders(Disk::home())); };
  s.profiles = [] { return ConfigProfiles::read(); };
  s.running = [] { return BrowserApps::running(); };
  s.quit = [](const QString& key) { BrowserApps::quit(key); };
  s.moveToTrash = [](const QString& path, const Platform::FileIdentity& seen) { return Disk::trashKeepingTrace(path, seen); };
  // Keeps a plain pointer to the activity model, which must therefore outlive these sources. A
  // null pointer makes the call do nothing, and a list that already has extensions is not scanned
  // again.
  s.wantExtensions = [activity] {
    if (activity && activity->extensions().isEmpty()) activity->scanExtensions();
  };
  return s;
}

PrivacyModel::PrivacyModel() : PrivacyModel(PrivacySources::system()) {}

PrivacyModel::PrivacyModel(PrivacySources sources, QObject* parent)
    : QObject(parent), src_(std::move(sources)), clock_([] { return Clock::now(); }) {}

void PrivacyModel::setSources(PrivacySources sources) { src_ = std::move(sources); }

Journal& PrivacyModel::journal() const { return src_.journal ? *src_.journal : Journal::shared(); }

void PrivacyModel::setSelected(const QString& key, bool on) {
  // Leaving early when the state is already the wanted one keeps changed() for real changes, since
  // listeners redraw on it.
  if (selected_.contains(key) == on) return;
  if (on) selected_.insert(key);
  else selected_.remove(key);
  Q_EMIT changed();
}

void PrivacyModel::setWipeCaches(bool on) {
  if (wipeCaches_ == on) return;
  wipeCaches_ = on;
  Q_EMIT changed();
}

void PrivacyModel::setWipeCookies(bool on) {
  if (wipeCookies_ == on) return;
  wipeCookies_ = on;
  Q_EMIT changed();
}

void PrivacyModel::setWipeHistory(bool on) {
  if (wipeHistory_ == on) return;
  wipeHistory_ = on;
  Q_EMIT changed();
}

void PrivacyModel::loadIfStale() {
  if (Freshness::due(lastScan_, stale_, clock_())) load();
}

void PrivacyModel::load() {
  if (src_.demo) return;
  // A call made during a reading is dropped, not queued. The end of clean() depends on this test:
  // it lowers measuring_ first so that its own reading can start.
  if (measuring_) return;
  measuring_ = true;
  stale_ = false;
  result_.reset();
  resultFailed_ = false;
  Q_EMIT changed();
  if (src_.wantExtensions) src_.wantExtensions();
  // The background work uses its own copy, so setSources() can replace src_ meanwhile without
  // touching what the worker calls.
  const PrivacySources src = src_;
  const QDateTime started = clock_();
  // A newer reading started meanwhile has the lists to show.
  Background::latest(this, readings_, [src] {
        Loaded l;
        if (src.browsers) l.browsers = src.browsers();
        if (src.grants) l.grants = src.grants();
        if (src.safari) l.safari = src.safari();
        if (src.profiles) l.profiles = src.profiles();
        return l;
      }, [this, started](const Loaded& l) { publish(l, started); });
}

namespace {
QHash<QString, qint64> cacheSizes(const QList<BrowserData>& browsers) {
  QHash<QString, qint64> out;
  for (const BrowserData& b : browsers) out.insert(b.key(), b.cacheSize);
  return out;
}
}  // namespace

void PrivacyModel::publish(const Loaded& l, const QDateTime& started) {
  // The cleaning shows the same caches: a reading that finds them other than the last one says so,
  // and the older reading there goes stale.
  const bool cachesChanged = lastScan_ && cacheSizes(browsers_) != cacheSizes(l.browsers);
  // The old and new cache sizes are compared before this assignment, because afterwards the old
  // ones are gone. If one browser goes from 100 to 120 bytes, the change is announced; the first
  // reading has nothing to compare with and announces nothing.
  browsers_ = l.browsers;
  // Only an empty selection is filled, so ticks already set survive a new reading. A browser that
  // needs access or has no cache is not ticked here.
  if (selected_.isEmpty())
    for (const BrowserData& b : browsers_)
      if (!b.needsAccess && b.cacheSize > 0) selected_.insert(b.key());
  grants_ = l.grants;
  safari_ = l.safari;
  profiles_ = l.profiles;
  measuring_ = false;
  lastScan_ = started;
  Q_EMIT changed();
  Q_EMIT loadFinished();
  if (cachesChanged) Changes::announce(Changes::browserCaches, this);
}

void PrivacyModel::loadDemo(const QList<BrowserData>& browsers, const QList<PrivacyGrant>& grants,
                            const QList<SafariExtension>& safari) {
  browsers_ = browsers;
  grants_ = grants;
  safari_ = safari;
  profiles_.clear();
  selected_.clear();
  for (const BrowserData& b : browsers) selected_.insert(b.key());
  lastScan_ = clock_();
  Q_EMIT changed();
}

// Adds up only what the options allow, and history also needs the browser's own permission. With
// 300 bytes of cache, 20 of cookies and 50 of history, all three options on and historyAllowed
// false, the result is 320.
qint64 PrivacyModel::plannedSize(const BrowserData& b, bool caches, bool cookies, bool history) {
  return (caches ? b.cacheSize : 0) + (cookies ? b.cookieSize : 0) + (history && b.historyAllowed ? b.historySize : 0);
}

qint64 PrivacyModel::plannedSize(const BrowserData& b) const { return plannedSize(b, wipeCaches_, wipeCookies_, wipeHistory_); }

QSet<QString> PrivacyModel::runningIDs() const {
  if (src_.demo || !src_.running) return {};
  return src_.running();
}

// Takes the running set as an argument so that a caller can use one snapshot for several
// questions; the overload without it asks the system afresh.
QList<BrowserData> PrivacyModel::openSelected(const QSet<QString>& running) const {
  QList<BrowserData> out;
  for (const BrowserData& b : browsers_)
    if (selected_.contains(b.key()) && running.contains(b.key())) out << b;
  return out;
}

QList<BrowserData> PrivacyModel::openSelected() const {
  if (src_.demo) return {};
  return openSelected(runningIDs());
}

void PrivacyModel::quit(const BrowserData& browser) {
  if (src_.quit) src_.quit(browser.key());
  // Nothing waits for the browser: the screen looks again once it has had time to close.
  QTimer::singleShot(2000, this, [this] { Q_EMIT changed(); });
}

PrivacyModel::CleanOutcome PrivacyModel::cleanFiles(
    const QList<BrowserData>& targets, bool caches, bool cookies, bool history,
    const std::function<std::optional<Moved>(const QString&, const Platform::FileIdentity&)>& move) {
  CleanOutcome out;
  for (const BrowserData& b : targets) {
    // The same three conditions build the planned list in clean() and the sum in plannedSize().
    // They must change together, or the journal and the displayed amount would no longer match
    // what is moved.
    QStringList list;
    if (caches) list << b.caches;
    if (cookies) list << b.cookies;
    if (history && b.historyAllowed) list << b.history;
    for (const QString& path : list) {
      // What is measured is what goes: the item is identified first, and moved only while it is
      // still that item.
      const std::optional<Platform::FileIdentity> seen = Platform::identity(path);
      if (!seen) {
        ++out.skipped;  // gone since the lists were read
        continue;
      }
      const qint64 size = Disk::size(path);
      const std::optional<Moved> m = move ? move(path, *seen) : std::nullopt;
      // Only a move that names a place in the Trash counts as done. For files of 10 and 5 bytes
      // where the second stays in place, total is 10 and failures is 1. Without such a place, the
      // path is identified again to tell a refusal from an item that disappeared or was replaced.
      if (m && !m->inTrash.isEmpty()) {
        out.moved << *m;
        out.sizes.insert(path, size);
        out.total += size;
      } else if (Platform::identity(path) == seen) {
        ++out.failures;  // still there: the Trash refused it, or gave no place for it
      } else {
        ++out.skipped;  // went away, or was replaced, while it was measured
      }
    }
  }
  return out;
}

QString PrivacyModel::resultText(qint64 total, int failures) {
  if (failures <= 0) return L("%@ mis à la Corbeille. Tu peux tout remettre depuis l'Historique.", Fmt::bytes(total));
  if (failures == 1) return L("%@ mis à la Corbeille. 1 élément n'a pas pu être déplacé.", Fmt::bytes(total));
  return L("%@ mis à la Corbeille. %@ éléments n'ont pas pu être déplacés.", Fmt::bytes(total), failures);
}

void PrivacyModel::clean() {
  if (cleaning_) return;
  // Asks for the running browsers again instead of relying on what was last displayed, as one may
  // have been opened since. A single selected browser that runs stops the whole cleaning, before
  // any state changes.
  if (!openSelected().isEmpty()) return;
  cleaning_ = true;
  QList<BrowserData> targets;
  for (const BrowserData& b : browsers_)
    if (selected_.contains(b.key()) && !b.needsAccess) targets << b;
  // The options are copied here so that the planned list and the background moves use the same
  // ones, even if a box is ticked meanwhile.
  const bool caches = wipeCaches_, cookies = wipeCookies_, history = wipeHistory_;
  Q_EMIT changed();
  QList<std::pair<QString, qint64>> planned;
  for (const BrowserData& b : targets) {
    QStringList list;
    if (caches) list << b.caches;
    if (cookies) list << b.cookies;
    if (history && b.historyAllowed) list << b.history;
    // The size is entered as 0 because each item is measured just before its move; the real sizes
    // reach the journal through removal.done().
    for (const QString& path : list) planned.append({path, 0});
  }
  const Journal::Removal removal = journal().beginLater(
      JournalEntry::Kind::cleanup, JournalTitle::both([] { return L("Navigateurs nettoyés"); }), planned);
  auto move = src_.moveToTrash;
  Background::run(this, [targets, caches, cookies, history, move, removal] {
    // Nothing may move before the entry is written, so that an interrupted cleaning still leaves a
    // record of what it was about to take.
    removal.waitUntilWritten();
    return cleanFiles(targets, caches, cookies, history, move);
  },
      [this, removal](const CleanOutcome& r) {
        const Changes::Source self(this);  // read again below
        removal.done({.freed = r.total, .moved = r.moved, .sizes = r.sizes});
        if (!r.moved.isEmpty()) {
          Stats::addTrashed(r.total);
        }
        cleaning_ = false;
        // A reading begun before the moves may still be running. Lowering the flag lets load()
        // start a newer one, and the older result is then discarded.
        measuring_ = false;
        load();
        // The outcome is set after load() because load() clears it; in the other order the message
        // would be lost.
        resultFailed_ = r.failures > 0;
        result_ = resultText(r.total, r.failures);
        Q_EMIT changed();
        Q_EMIT cleanFinished();
      });
}
