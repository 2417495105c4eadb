#include "Core/JournalWriter.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLockFile>
#include <QThreadPool>
#include <algorithm>

#include "Core/Disk.h"
#include "Core/Log.h"
#include "Platform/Platform.h"

namespace {
QThreadPool& writerPool() {
  // A thread of its own, not Background's shared pool: a journal write never queues behind a
  // long walk there, and one thread keeps the writes in order.
  static QThreadPool* p = [] {
    auto* pool = new QThreadPool;
    pool->setMaxThreadCount(1);
    return pool;
  }();
  return *p;
}
}  // namespace

QList<JournalEntry> JournalWriter::merged(QList<JournalEntry> mine, const QList<JournalEntry>& theirs, qsizetype limit) {
  QHash<QUuid, qsizetype> at;
  for (qsizetype i = 0; i < mine.size(); ++i) at.insert(mine[i].id, i);
  for (const JournalEntry& d : theirs) {
    const auto it = at.constFind(d.id);
    if (it == at.constEnd()) {
      mine.append(d);
      continue;
    }
    // Item k of ours is put back in their copy only.
    const auto backThere = [&d](const JournalEntry& e, qsizetype k) {
      return k < d.items.size() && !e.items[k].restoredAt && d.items[k].restoredAt && e.items[k].original == d.items[k].original;
    };
    // Read first: an entry (and its items) is copied only when a put-back is to be added to it,
    // which keeps merging a large journal cheap on the window's thread.
    const JournalEntry& seen = std::as_const(mine)[*it];
    qsizetype k = 0;
    while (k < seen.items.size() && !backThere(seen, k)) ++k;
    if (k == seen.items.size()) continue;
    JournalEntry& e = mine[*it];
    for (; k < e.items.size(); ++k)
      if (backThere(e, k)) e.items[k].restoredAt = d.items[k].restoredAt;
    e.refreshRestored();
  }
  const auto newer = [](const JournalEntry& a, const JournalEntry& b) { return a.date > b.date; };
  if (!std::is_sorted(mine.cbegin(), mine.cend(), newer)) std::stable_sort(mine.begin(), mine.end(), newer);
  if (mine.size() > limit) mine.resize(limit);
  return mine;
}

JournalWriter::Outcome JournalWriter::writeNow(const State& s) {
  Outcome out;
  // One writer at a time across processes; the file is read again under the lock and merged, so
  // that two processes never drop each other's entries.
  QLockFile fileLock(file_ + QStringLiteral(".lock"));
  fileLock.setStaleLockTime(30'000);
  if (!fileLock.tryLock(5'000)) qCWarning(lcJournal) << "journal lock not taken; writing without it";
  QList<JournalEntry> entries = s.entries;
  QList<JournalEntry> pending = s.pending;
  if (Platform::existsNoFollow(file_)) {
    QFile f(file_);
    std::optional<QList<JournalEntry>> onDisk;
    if (f.open(QIODevice::ReadOnly)) onDisk = JournalFormat::decode(f.readAll());
    if (onDisk) {
      // Our own pending entries are known here; another process's are taken as the file has them.
      out.read = true;
      pending.removeIf([](const JournalEntry& e) { return e.pendingOwner != Platform::ownProcessId(); });
      for (JournalEntry& e : *onDisk) {
        if (e.pendingOwner == 0) out.done.append(std::move(e));
        else if (e.pendingOwner != Platform::ownProcessId() && !s.settled.contains(e.id)) out.others.append(std::move(e));
      }
      entries = merged(entries, out.done, limit_);
      // Nothing another process added: the window's thread has nothing to merge (nor a large
      // copy of the file to free).
      if (entries == s.entries) out.done.clear();
      pending += out.others;
    } else {
      damaged_ = true;
    }
  }
  // An unreadable file is kept (renamed) rather than replaced; while that fails, nothing is written.
  if (damaged_) {
    if (Disk::setAside(file_, QDateTime::currentDateTimeUtc())) damaged_ = false;
    else out.ok = false;
  }
  QString why;
  if (out.ok) {
    const QByteArray bytes = JournalFormat::encode(entries + pending);
    out.ok = Platform::writeFileAtomically(file_, bytes, &why);
    if (out.ok) out.bytes = bytes.size();
  }
  if (!out.ok) qCWarning(lcJournal) << "journal not written:" << file_ << why;
  return out;
}

quint64 JournalWriter::write(State s) {
  bool start = false;
  quint64 number = 0;
  {
    QMutexLocker l(&lock_);
    // A state not yet taken is replaced: only the newest one is worth writing.
    number = ++asked_;
    waiting_ = std::pair{std::move(s), number};
    start = !busy_;
    busy_ = true;
  }
  // The task holds the writer: it stays alive until the last write has ended.
  if (start) writerPool().start([w = shared_from_this()] { w->drain(); });
  return number;
}

void JournalWriter::drain() {
  QMutexLocker l(&lock_);
  while (waiting_) {
    const auto [s, number] = std::move(*waiting_);
    waiting_.reset();
    l.unlock();
    Outcome o = writeNow(s);
    l.relock();
    outcomes_.append(std::move(o));
    written_ = number;
    ended_.wakeAll();
    if (wrote_) wrote_();
  }
  busy_ = false;
  ended_.wakeAll();
}

quint64 JournalWriter::asked() {
  QMutexLocker l(&lock_);
  return asked_;
}

void JournalWriter::waitFor(quint64 number) {
  QMutexLocker l(&lock_);
  while (written_ < number) ended_.wait(&lock_);
}

void JournalWriter::waitIdle() {
  QMutexLocker l(&lock_);
  while (busy_) ended_.wait(&lock_);
}

QList<JournalWriter::Outcome> JournalWriter::takeOutcomes() {
  QList<Outcome> out;
  QMutexLocker l(&lock_);
  out.swap(outcomes_);
  return out;
}
