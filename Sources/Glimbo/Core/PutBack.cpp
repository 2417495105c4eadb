/*
 * Moves trashed items back to their former places one by one and sorts each into back or left. The
 * move functions work on the calling thread; run hands the same work to Background, then marks the
 * journal, then calls done. A journal that shows samples bypasses the disk altogether. Two text
 * functions word the counts for the interface.
 */
#include "Core/PutBack.h"

#include <QPointer>
#include <QStringList>

#include "Core/Background.h"
#include "Core/Changes.h"
#include "Core/I18n.h"
#include "Core/Journal.h"

namespace {
std::function<void()>& moveHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

namespace PutBack {

// Only 1 takes the singular, so 0 reads as a plural.
QString backText(int count) {
  return count == 1 ? L("1 élément remis à sa place.") : L("%@ éléments remis à leur place.", count);
}

// With back 3 and left 1 this gives two sentences joined by a space; with left 0, the first
// sentence alone.
QString outcomeText(int back, int left) {
  QStringList out{backText(back)};
  if (left == 1) out << L("1 élément n'a pas pu revenir : sa place est prise ou il n'est plus dans la Corbeille.");
  else if (left > 1)
    out << L("%@ éléments n'ont pas pu revenir : leur place est prise ou ils ne sont plus dans la Corbeille.", left);
  return out.join(u' ');
}

void setMoveHookForTesting(std::function<void()> hook) { moveHook() = std::move(hook); }

// Items are handled in list order and one failure does not stop the rest, so back and left
// together hold every item given.
Outcome move(const QList<Moved>& items, const Options& options) {
  Outcome out;
  for (const Moved& m : items) {
    if (moveHook()) moveHook()();
    // The short circuit keeps a refused item from ever reaching the disk. Restoring a list of one
    // makes the returned count speak for this item alone.
    const bool ok = (!options.allowed || options.allowed(m)) && Disk::restore({m}) == 1;
    (ok ? out.back : out.left).append(m);
    // Measured at the original path, which holds the item only once the move has succeeded.
    if (ok && options.measure) out.bytesBack += Disk::size(m.original);
  }
  return out;
}

namespace {
// For samples, neither the allowed test nor the measure runs: bytesBack stays 0 even when
// measuring was asked for.
Outcome moveUnlessMadeUp(bool madeUp, const QList<Moved>& items, const Options& options) {
  return madeUp ? Outcome{items, {}, 0} : move(items, options);
}
}  // namespace

Outcome moveFor(const Journal& journal, const QList<Moved>& items, const Options& options) {
  return moveUnlessMadeUp(journal.showsSamples(), items, options);
}

void run(QObject* owner, Journal& journal, const QList<Moved>& items, std::function<void(const Outcome&)> done,
         Options options) {
  // The journal receives the result even when the owner (a screen, say) went meanwhile: what came
  // back is always recorded.
  QPointer<QObject> caller(owner);
  // The samples flag is read here, before the work starts, and items and options are captured by
  // value, so the worker needs neither the journal nor the caller's variables.
  Background::run(
      &journal,
      [items, options = std::move(options), madeUp = journal.showsSamples()] { return moveUnlessMadeUp(madeUp, items, options); },
      [&journal, caller, done = std::move(done)](const Outcome& o) {
        {
          // The model that put back has taken it in: the change it announces is for the others.
          const Changes::Source self(caller.data());
          journal.markRestored(o.back);
        }
        // The inner block has ended by now, so `self` no longer covers changes that done makes.
        if (caller && done) done(o);
      });
}

}  // namespace PutBack
