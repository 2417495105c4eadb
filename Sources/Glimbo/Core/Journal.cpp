#include "Core/Journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QLockFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QStandardPaths>
#include <QThreadPool>
#include <QWaitCondition>
#include <algorithm>
#include <limits>

#include "Core/Demo.h"
#include "Core/PutBack.h"
#include "Platform/Platform.h"

Q_LOGGING_CATEGORY(lcJournal, "glimbo.journal")

namespace {

QDateTime nowWholeSeconds() {
  return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
}

bool exists(const QString& path) { return Platform::existsNoFollow(path); }

// Journal paths come from a file anyone could edit: a put-back only ever takes an item out of
// this user's Trash and only towards the home or the volume whose Trash held it.
bool safeToPutBack(const JournalEntry::Item& i) { return i.inTrash && Platform::putBackAllowed(*i.inTrash, i.original); }

}  // namespace

// ---- Entries ----

QList<JournalEntry::Item> JournalEntry::restorable() const {
  QList<Item> out;
  if (Demo::active) {
    if (restoredAt) return out;
    for (const Item& i : items)
      if (i.inTrash) out.append(i);
    return out;
  }
  for (const Item& i : items) {
    if (i.restoredAt || !i.inTrash || !safeToPutBack(i)) continue;
    if (!exists(*i.inTrash) || exists(i.original)) continue;
    if (i.trashID) {
      const std::optional<quint64> now = Journal::fileID(*i.inTrash);
      if (!now || *now != *i.trashID) continue;
    }
    out.append(i);
  }
  return out;
}

QList<JournalEntry> JournalTotals::counted(const QList<JournalEntry>& entries) {
  QList<JournalEntry> out;
  for (const JournalEntry& e : entries) {
    if (e.kind == JournalEntry::Kind::restore) continue;
    // Back from the Trash is not back whole when part of it was removed for good.
    const bool deletedSome = std::any_of(e.items.begin(), e.items.end(), [](const JournalEntry::Item& i) { return !i.inTrash; });
    if (e.restoredAt && !deletedSome) continue;
    out.append(e);
  }
  return out;
}

JournalTotals JournalTotals::of(const QList<JournalEntry>& entries) {
  // Emptying the Trash removes for good what an earlier entry moved there: counted once, there.
  QSet<QString> trashed;
  for (const JournalEntry& e : entries)
    for (const JournalEntry::Item& i : e.items)
      if (i.inTrash) trashed.insert(*i.inTrash);
  JournalTotals t;
  for (const JournalEntry& e : counted(entries)) {
    ++t.actions;
    qint64 bytes = 0;
    if (e.items.isEmpty() || Demo::active) {
      bytes = e.freedNow();  // nothing itemised: the entry's own figure
    } else {
      // What went for good and what left for the Trash without coming back.
      for (const JournalEntry::Item& i : e.items)
        if (i.inTrash ? !i.restoredAt : !trashed.contains(i.original)) bytes += i.size;
    }
    switch (e.kind) {
      case JournalEntry::Kind::cleanup: t.nettoyages += bytes; break;
      case JournalEntry::Kind::duplicates: t.doublons += bytes; break;
      case JournalEntry::Kind::file:
      case JournalEntry::Kind::uninstall: t.appsEtFichiers += bytes; break;
      case JournalEntry::Kind::restore: break;
    }
    for (const JournalEntry::Item& i : e.restorable()) t.enCorbeille += i.size;
  }
  return t;
}

Changes::Kinds changeKinds(JournalEntry::Kind kind) {
  const Changes::Kinds removal = Changes::files | Changes::trash | Changes::journal;
  switch (kind) {
    case JournalEntry::Kind::cleanup:
    case JournalEntry::Kind::duplicates: return removal;
    case JournalEntry::Kind::uninstall: return removal | Changes::apps;
    case JournalEntry::Kind::file: return removal | Changes::startup;  // a login item's entry goes as a file
    case JournalEntry::Kind::restore: break;
  }
  return Changes::putBack();
}

qint64 JournalEntry::freedNow() const {
  const bool allTrashed = std::all_of(items.begin(), items.end(), [](const Item& i) { return i.inTrash.has_value(); });
  if (restoredAt && allTrashed) return 0;
  qint64 back = 0;
  for (const Item& i : items)
    if (i.restoredAt) back += i.size;
  const qint64 left = freed - back;
  return left < 1 ? 0 : left;
}

void JournalEntry::refreshRestored() {
  std::optional<QDateTime> latest;
  bool any = false;
  for (const Item& i : items) {
    if (!i.inTrash) continue;
    any = true;
    if (!i.restoredAt) {
      restoredAt.reset();
      return;
    }
    if (!latest || *i.restoredAt > *latest) latest = i.restoredAt;
  }
  restoredAt = any ? latest : std::nullopt;
}

// The writer of one journal file. The window's thread hands it states to write; its thread writes
// them one after the other, the newest only when several are waiting, and leaves what each write
// read from the file and whether it worked for the window's thread to take in.
struct Journal::Writer {
  struct State {
    QList<JournalEntry> entries;
    QList<JournalEntry> pending;
    QSet<QUuid> settled;
    quint64 number = 0;
  };
  struct Outcome {
    bool ok = true;
    bool read = false;                 // the file was there and read: `done` and `others` hold it
    QList<JournalEntry> done;          // its complete entries
    QList<JournalEntry> others;        // other processes' pending entries
    qint64 bytes = -1;                 // the size written
  };

  QString file;
  QMutex lock;
  QWaitCondition ended;
  std::optional<State> waiting;
  bool busy = false;
  quint64 asked = 0;
  quint64 written = 0;
  QList<Outcome> outcomes;
  bool damaged = false;  // touched by the writing thread only, once writes have started

  static QThreadPool& pool() {
    // A thread of its own: a journal write never queues behind a long walk on the shared pool.
    static QThreadPool* p = [] {
      auto* pool = new QThreadPool;
      pool->setMaxThreadCount(1);
      return pool;
    }();
    return *p;
  }

  Outcome write(const State& s);
  // Writes until nothing waits; `journal` stays alive meanwhile (its destructor waits for us).
  static void drain(const std::shared_ptr<Writer>& w, Journal* journal);
};

Journal::Journal(const QString& file) : file_(file), writer_(std::make_shared<Writer>()) {
  writer_->file = file_;
  // Whatever waits to be written is written before the program ends.
  if (QCoreApplication::instance())
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Journal::flush);
  if (!Platform::existsNoFollow(file_)) return;
  // Its own data file, yet read as any outside file: never through a link, a regular file only.
  const std::optional<QByteArray> bytes = Platform::readOutsideFile(file_, maxFileBytes, Platform::Links::refuse);
  if (!bytes) {
    writer_->damaged = true;
    return;
  }
  lastBytes_ = bytes->size();
  std::optional<QList<JournalEntry>> read = JournalFormat::decode(*bytes);
  if (!read) {
    writer_->damaged = true;
    return;
  }
  for (JournalEntry& e : *read) (e.pendingOwner > 0 ? pending_ : entries_).append(std::move(e));
  if (recoverInterrupted()) save();
}

Journal::~Journal() {
  QMutexLocker l(&writer_->lock);
  while (writer_->busy) writer_->ended.wait(&writer_->lock);
}

namespace {
// A pending entry left by a process that no longer runs (or so old that its number may have been
// taken again) was interrupted.
bool interrupted(const JournalEntry& e) {
  if (e.pendingOwner == Platform::ownProcessId()) return false;
  return !Platform::processExists(e.pendingOwner) || e.date.secsTo(QDateTime::currentDateTimeUtc()) > 3600;
}
}  // namespace

bool Journal::recoverInterrupted() {
  bool any = false;
  for (qsizetype k = pending_.size() - 1; k >= 0; --k) {
    if (!interrupted(pending_[k])) continue;
    JournalEntry e = pending_.takeAt(k);
    settled_.insert(e.id);
    any = true;
    QList<JournalEntry::Item> found;
    qint64 freed = 0;
    const QHash<QString, QString> trashed = Platform::trashedSince(e.date.toLocalTime());
    for (const JournalEntry::Item& planned : e.items) {
      // Still in place: it never moved. Gone and in no Trash record: nothing to put back.
      if (exists(planned.original)) continue;
      const auto copy = trashed.constFind(planned.original);
      if (copy == trashed.constEnd()) continue;
      JournalEntry::Item i = planned;
      i.inTrash = *copy;
      const std::optional<quint64> id = fileID(*copy);
      if (id && *id <= quint64(std::numeric_limits<qint64>::max())) i.trashID = id;
      freed += i.size;
      found.append(i);
    }
    if (found.isEmpty()) continue;
    qCInfo(lcJournal) << "interrupted removal completed from the Trash's records:" << e.title << found.size();
    e.items = found;
    e.freed = freed;
    e.pendingOwner = 0;
    entries_.append(e);
  }
  if (any) {
    std::stable_sort(entries_.begin(), entries_.end(), [](const JournalEntry& a, const JournalEntry& b) { return a.date > b.date; });
    if (entries_.size() > maxEntries) entries_.resize(maxEntries);
  }
  return any;
}

namespace {
Journal* sharedJournal = nullptr;
}  // namespace

Journal& Journal::shared() {
  static Journal* j = [] {
    sharedJournal = new Journal(folder() + QStringLiteral("/journal.json"));
    // A run that ends without the event loop's quit (a command-line run) still ends its writes.
    qAddPostRoutine([] { sharedJournal->waitForWriter(); });
    return sharedJournal;
  }();
  return *j;
}

void Journal::setEntries(const QList<JournalEntry>& entries) {
  entries_ = entries;
  Q_EMIT changed();
}

namespace {
// Another process's entries (a second window, the self-test, a command-line run) join ours; an
// entry both know keeps every put-back either one recorded.
QList<JournalEntry> merged(QList<JournalEntry> mine, const QList<JournalEntry>& theirs) {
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
  if (mine.size() > Journal::maxEntries) mine.resize(Journal::maxEntries);
  return mine;
}
}  // namespace

Journal::Writer::Outcome Journal::Writer::write(const State& s) {
  Outcome out;
  // One writer at a time across processes; the file is read again under the lock and merged, so
  // that two processes never drop each other's entries.
  QLockFile fileLock(file + QStringLiteral(".lock"));
  fileLock.setStaleLockTime(30'000);
  if (!fileLock.tryLock(5'000)) qCWarning(lcJournal) << "journal lock not taken; writing without it";
  QList<JournalEntry> entries = s.entries;
  QList<JournalEntry> pending = s.pending;
  if (Platform::existsNoFollow(file)) {
    QFile f(file);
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
      entries = merged(entries, out.done);
      // Nothing another process added: the window's thread has nothing to merge (nor a large
      // copy of the file to free).
      if (entries == s.entries) out.done.clear();
      pending += out.others;
    } else {
      damaged = true;
    }
  }
  // An unreadable file is kept (renamed) rather than replaced; while that fails, nothing is written.
  if (damaged) {
    if (Disk::setAside(file, QDateTime::currentDateTimeUtc())) damaged = false;
    else out.ok = false;
  }
  QString why;
  if (out.ok) {
    const QByteArray bytes = JournalFormat::encode(entries + pending);
    out.ok = Platform::writeFileAtomically(file, bytes, &why);
    if (out.ok) out.bytes = bytes.size();
  }
  if (!out.ok) qCWarning(lcJournal) << "journal not written:" << file << why;
  return out;
}

void Journal::Writer::drain(const std::shared_ptr<Writer>& w, Journal* journal) {
  QMutexLocker l(&w->lock);
  while (w->waiting) {
    const State s = std::move(*w->waiting);
    w->waiting.reset();
    l.unlock();
    Outcome o = w->write(s);
    l.relock();
    w->outcomes.append(std::move(o));
    w->written = s.number;
    w->ended.wakeAll();
    // The window's thread takes it in at its next turn (unless a wait took it in already).
    QMetaObject::invokeMethod(journal, [journal] { journal->takeWrites(); }, Qt::QueuedConnection);
  }
  w->busy = false;
  w->ended.wakeAll();
}

void Journal::save() {
  if (Demo::active) return;
  bool start = false;
  {
    QMutexLocker l(&writer_->lock);
    // A state not yet taken is replaced: only the newest one is worth writing.
    writer_->waiting = Writer::State{entries_, pending_, settled_, ++writer_->asked};
    start = !writer_->busy;
    writer_->busy = true;
  }
  if (start) {
    std::shared_ptr<Writer> w = writer_;
    Writer::pool().start([w, journal = this] { Writer::drain(w, journal); });
  }
  if (lastBytes_ <= inlineBytes_) flush();
}

void Journal::waitForWriter() {
  QMutexLocker l(&writer_->lock);
  const quint64 target = writer_->asked;
  while (writer_->written < target) writer_->ended.wait(&writer_->lock);
}

void Journal::flush() {
  waitForWriter();
  takeWrites();
}

void Journal::takeWrites() {
  QList<Writer::Outcome> outcomes;
  {
    QMutexLocker l(&writer_->lock);
    outcomes.swap(writer_->outcomes);
  }
  for (const Writer::Outcome& o : std::as_const(outcomes)) {
    if (o.read) {
      // What the file held joins what we know: other processes' entries and their put-backs.
      pending_.removeIf([](const JournalEntry& e) { return e.pendingOwner != Platform::ownProcessId(); });
      for (const JournalEntry& e : o.others)
        if (!settled_.contains(e.id)) pending_.append(e);
      const QList<JournalEntry> before = entries_;
      entries_ = merged(entries_, o.done);
      if (entries_ != before) Q_EMIT changed();
    }
    if (o.bytes >= 0) lastBytes_ = o.bytes;
    if (o.ok != !saveFailed_) {
      saveFailed_ = !o.ok;
      Q_EMIT saveFailedChanged(saveFailed_);
    }
  }
}

// ---- Operations ----

void Journal::add(JournalEntry::Kind kind, const QString& title, qint64 freed, const QList<Moved>& moved,
                  const QList<std::pair<QString, qint64>>& deleted, const QHash<QString, qint64>& sizes) {
  complete(QUuid(), kind, title, freed, moved, deleted, sizes);
}

QUuid Journal::begin(JournalEntry::Kind kind, const QString& title, const QList<std::pair<QString, qint64>>& planned) {
  const Begun b = beginLater(kind, title, planned);
  // The moves start when this returns: the entry naming them must be on the disk first.
  flush();
  return b.id;
}

Journal::Begun Journal::beginLater(JournalEntry::Kind kind, const QString& title, const QList<std::pair<QString, qint64>>& planned) {
  if (Demo::active || planned.isEmpty()) return {QUuid(), [] {}};
  JournalEntry e;
  e.id = QUuid::createUuid();
  e.date = nowWholeSeconds();
  e.kind = kind;
  e.title = title;
  e.pendingOwner = Platform::ownProcessId();
  for (const auto& [path, size] : planned) {
    JournalEntry::Item i;
    i.original = path;
    i.size = size;
    e.items.append(i);
  }
  pending_.append(e);
  save();
  quint64 target = 0;
  {
    QMutexLocker l(&writer_->lock);
    target = writer_->asked;
  }
  // Holds the writer, not the journal: the wait stays valid whatever becomes of this object.
  std::shared_ptr<Writer> w = writer_;
  return {e.id, [w, target] {
            QMutexLocker l(&w->lock);
            while (w->written < target) w->ended.wait(&w->lock);
          }};
}

void Journal::complete(const QUuid& pending, JournalEntry::Kind kind, const QString& title, qint64 freed,
                       const QList<Moved>& moved, const QList<std::pair<QString, qint64>>& deleted,
                       const QHash<QString, qint64>& sizes) {
  const bool hadPending = !pending.isNull() && pending_.removeIf([&pending](const JournalEntry& e) { return e.id == pending; }) > 0;
  JournalEntry e;
  for (const Moved& m : moved) {
    JournalEntry::Item i;
    i.original = m.original;
    i.inTrash = m.inTrash;
    i.size = sizes.value(m.original, 0);
    const std::optional<quint64> id = fileID(m.inTrash);
    // Numbers beyond the file's integer range are left out rather than stored wrong.
    if (id && *id <= quint64(std::numeric_limits<qint64>::max())) i.trashID = id;
    e.items.append(i);
  }
  for (const auto& [path, size] : deleted) {
    JournalEntry::Item i;
    i.original = path;
    i.size = size;
    e.items.append(i);
  }
  if (e.items.isEmpty()) {
    if (hadPending) save();
    return;
  }
  // The same id as the pending entry: another process that saw it pending sees it complete.
  e.id = hadPending ? pending : QUuid::createUuid();
  e.date = nowWholeSeconds();
  e.kind = kind;
  e.title = title;
  e.freed = freed;
  entries_.prepend(e);
  if (entries_.size() > maxEntries) entries_.resize(maxEntries);
  Q_EMIT changed();
  save();
  Changes::announce(changeKinds(kind), Changes::current());
}

void Journal::markRestored(const QSet<QString>& paths) {
  QList<Moved> back;
  for (const QString& path : paths) back.append(Moved{path, QString()});
  markRestored(back);
}

void Journal::markRestored(const QList<Moved>& back) {
  const QDateTime now = nowWholeSeconds();
  bool changedAny = false;
  for (const Moved& m : back) {
    auto waiting = [&m](const JournalEntry::Item& i) {
      return i.original == m.original && i.inTrash && !i.restoredAt && (m.inTrash.isEmpty() || *i.inTrash == m.inTrash);
    };
    for (JournalEntry& e : entries_) {
      auto it = std::find_if(e.items.begin(), e.items.end(), waiting);
      if (it == e.items.end()) continue;
      // Demonstration entries name made-up places: what the put-back says came back is taken as is.
      if (Demo::active || (exists(it->original) && !exists(*it->inTrash))) {
        it->restoredAt = now;
        e.refreshRestored();
        changedAny = true;
      }
      break;
    }
  }
  if (changedAny) Q_EMIT changed();
  save();
  if (changedAny) Changes::announce(Changes::putBack(), Changes::current());
}

int Journal::restore(const JournalEntry& entry) {
  QList<Moved> moves;
  for (const JournalEntry::Item& i : entry.restorable()) moves.append(Moved{i.original, *i.inTrash});
  const PutBack::Outcome o = PutBack::move(moves);
  markRestored(o.back);
  return int(o.back.size());
}

qint64 Journal::totalFreed() const {
  qint64 sum = 0;
  if (Demo::active) {
    for (const JournalEntry& e : entries_) sum += e.freed;
    return sum;
  }
  for (const JournalEntry& e : entries_)
    for (const JournalEntry::Item& i : e.items)
      if (!i.inTrash) sum += i.size;
  return sum;
}

std::optional<quint64> Journal::fileID(const QString& path) { return Platform::fileNumber(path); }

QString Journal::prepareFolder(const QString& base) {
  const QString data = base + QStringLiteral("/Glimbo");
  const QString legacy = base + QStringLiteral("/Murel");
  if (!Platform::existsNoFollow(data) && QFileInfo(legacy).isDir()) Platform::copyTreeNoReplace(legacy, data);
  QDir().mkpath(data);
  // The program's data (the journal lists every removed path) is the user's alone.
  QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return data;
}

QString Journal::folder() {
  static const QString f = prepareFolder(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
  return f;
}

void Journal::migrateFromMurel() {
  // The former product's defaults have no counterpart here: only the folder migrates.
  folder();
}
