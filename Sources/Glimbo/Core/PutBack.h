#pragma once
// The one way items come back from the Trash, for the journal screen and every undo button alike:
// the moves run on the thread pool (a put-back across volumes is a whole copy), then the journal
// marks what came back, on the owner's thread, before the caller hears the outcome.
#include <QList>
#include <QObject>
#include <functional>

#include "Core/Disk.h"

class Journal;

namespace PutBack {

// What a put-back did with each item.
struct Outcome {
  QList<Moved> back;  // at their former places again
  QList<Moved> left;  // still away: the place is taken, the Trash copy is gone or not the one moved
  qint64 bytesBack = 0;  // allocated size of what came back, when asked for
  bool operator==(const Outcome&) const = default;
};

struct Options {
  // Whether an item may go back (tested off the window's thread, just before its move); an item
  // refused stays where it is and counts as left.
  std::function<bool(const Moved&)> allowed;
  // Measure what came back (a walk of each item put back).
  bool measure = false;
};

// The moves themselves, any thread; nothing at a former place is ever replaced.
Outcome move(const QList<Moved>& items, const Options& options = {});
// The moves of items recorded in `journal`. A journal of samples names made-up places: nothing on
// disk is touched and every item counts as back.
Outcome moveFor(const Journal& journal, const QList<Moved>& items, const Options& options = {});

// Moves `items` back off the window's thread, marks in `journal` what came back, then hands the
// outcome to `done` on `owner`'s thread (the journal and the owner live on the window's thread);
// the journal records it even when `owner` went meanwhile, `done` is then not called.
void run(QObject* owner, Journal& journal, const QList<Moved>& items, std::function<void(const Outcome&)> done,
         Options options = {});

// "1 élément remis à sa place." or "%@ éléments remis à leur place." (0 included).
QString backText(int count);
// What came back, then what could not (nothing when everything did).
QString outcomeText(int back, int left);

// Tests: called on the moving thread before each move.
void setMoveHookForTesting(std::function<void()> hook);

}  // namespace PutBack
