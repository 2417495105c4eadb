#pragma once
// The writer of one journal file: a thread of its own writes the states the window's thread hands
// it, one after the other, the newest only when several are waiting. Each write reads the file
// again under a lock shared with other processes and merges what they wrote.
#include <QList>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QWaitCondition>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "Core/JournalFormat.h"

class JournalWriter : public std::enable_shared_from_this<JournalWriter> {
 public:
  struct State {
    QList<JournalEntry> entries;
    QList<JournalEntry> pending;
    QSet<QUuid> settled;
  };
  // What one write read from the file and whether it worked, for the window's thread to take in.
  struct Outcome {
    bool ok = true;
    bool read = false;                 // the file was there and read: `done` and `others` hold it
    QList<JournalEntry> done;          // its complete entries
    QList<JournalEntry> others;        // other processes' pending entries
    qint64 bytes = -1;                 // the size written
  };

  // `wrote` is called on the writing thread after each write; at most `limit` entries are kept.
  JournalWriter(const QString& file, qsizetype limit, std::function<void()> wrote)
      : file_(file), limit_(limit), wrote_(std::move(wrote)) {}
  // The file could not be read: it is set aside (renamed) before the next write, never replaced.
  void setDamaged() { damaged_ = true; }
  // Hands a state to write, replacing one not yet taken; gives its number.
  quint64 write(State s);
  // The number of the last state handed over.
  quint64 asked();
  // Waits until the state of that number (and every earlier one) is written.
  void waitFor(quint64 number);
  // Waits until the writing thread has nothing left to do.
  void waitIdle();
  // What the writes since the last call read, in order.
  QList<Outcome> takeOutcomes();

  // Another process's entries (a second window, the self-test, a command-line run) join ours; an
  // entry both know keeps every put-back either one recorded. At most `limit` entries, newest first.
  static QList<JournalEntry> merged(QList<JournalEntry> mine, const QList<JournalEntry>& theirs, qsizetype limit);

 private:
  Outcome writeNow(const State& s);
  // Writes until nothing waits.
  void drain();

  const QString file_;
  const qsizetype limit_;
  const std::function<void()> wrote_;
  QMutex lock_;
  QWaitCondition ended_;
  std::optional<std::pair<State, quint64>> waiting_;
  bool busy_ = false;
  quint64 asked_ = 0;
  quint64 written_ = 0;
  QList<Outcome> outcomes_;
  bool damaged_ = false;  // touched by the writing thread only, once writes have started
};
