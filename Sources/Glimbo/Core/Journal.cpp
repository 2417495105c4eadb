#include "Core/Journal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <limits>

#include "Core/JournalWriter.h"
#include "Core/Log.h"
#include "Core/PutBack.h"
#include "Platform/Platform.h"

namespace {

QDateTime nowWholeSeconds() {
  return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
}

bool exists(const QString& path) { return Platform::existsNoFollow(path); }

// Journal paths come from a file anyone could edit: a put-back only ever takes an item out of
// this user's Trash and only towards the home or the volume whose Trash held it.
bool safeToPutBack(const JournalEntry::Item& i) { return i.inTrash && Platform::putBackAllowed(*i.inTrash, i.original); }

// The files the program makes are small settings.
constexpr qint64 kMadeLimit = 64 * 1024;

// What stands at a place the program made a file: nothing when it cannot be read as a file.
std::optional<QByteArray> madeNow(const QString& path) {
  return Platform::readOutsideFile(path, kMadeLimit, Platform::Links::refuse);
}

// A newer row made or removed the same file since: the undo of that file is the newer row's.
bool madeSince(const QList<JournalEntry>& entries, const JournalEntry& entry, const QString& place) {
  for (const JournalEntry& newer : entries) {
    if (newer.id == entry.id) return false;
    if (std::any_of(newer.items.cbegin(), newer.items.cend(), [&](const JournalEntry::Item& i) { return i.made && i.original == place; }))
      return true;
  }
  return false;
}

}  // namespace

// ---- Entries ----

bool JournalEntry::madeUndoable(const Item& i) {
  if (!i.made || i.restoredAt || i.made->content.size() > kMadeLimit) return false;
  // The journal's file could have been edited by anyone: the program makes only entries that hide
  // a system login entry, so only such an entry, in the user's autostart folder, reached through no
  // link. Anything else written there would start a program at the next login.
  const QString folder = QFileInfo(i.original).path();
  const QString autostart = QDir::cleanPath(Platform::autostartFolder());
  if (QDir::cleanPath(i.original) != i.original || autostart.size() < 2 || folder != autostart ||
      !i.original.endsWith(QLatin1String(".desktop")) || !Platform::onlyHides(i.made->content))
    return false;
  if (!Platform::ownPlainFolder(folder) || !Platform::reachedWithoutLinks(folder)) return false;
  // Written again only where nothing stands; removed only while it holds what was written.
  if (i.made->removed) return !exists(i.original);
  const std::optional<Platform::FileIdentity> id = Platform::identity(i.original);
  return id && id->kind == Platform::FileIdentity::Kind::file && madeNow(i.original) == i.made->content;
}

QList<JournalEntry::Item> JournalEntry::restorable() const {
  QList<Item> out;
  for (const Item& i : items) {
    if (i.made) {
      if (madeUndoable(i)) out.append(i);
      continue;
    }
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
    const bool deletedSome = std::any_of(e.items.begin(), e.items.end(), [](const JournalEntry::Item& i) { return !i.undoable(); });
    if (e.restoredAt && !deletedSome) continue;
    out.append(e);
  }
  return out;
}

namespace {
// What a sample entry (made-up places) still has in the Trash: all it moved, until it is put back.
QList<JournalEntry::Item> restorableAsRecorded(const JournalEntry& e) {
  QList<JournalEntry::Item> out;
  if (e.restoredAt) return out;
  for (const JournalEntry::Item& i : e.items)
    if (i.inTrash) out.append(i);
  return out;
}

void countBytes(JournalTotals& t, JournalEntry::Kind kind, qint64 bytes) {
  switch (kind) {
    case JournalEntry::Kind::cleanup: t.nettoyages += bytes; break;
    case JournalEntry::Kind::duplicates: t.doublons += bytes; break;
    case JournalEntry::Kind::file:
    case JournalEntry::Kind::uninstall: t.appsEtFichiers += bytes; break;
    case JournalEntry::Kind::restore: break;
  }
}
}  // namespace

JournalTotals JournalTotals::asRecorded(const QList<JournalEntry>& entries) {
  JournalTotals t;
  for (const JournalEntry& e : counted(entries)) {
    ++t.actions;
    countBytes(t, e.kind, e.freedNow());
    for (const JournalEntry::Item& i : restorableAsRecorded(e)) t.enCorbeille += i.size;
  }
  return t;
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
    if (e.items.isEmpty()) {
      bytes = e.freedNow();  // nothing itemised: the entry's own figure
    } else {
      // What went for good and what left for the Trash without coming back.
      for (const JournalEntry::Item& i : e.items)
        if (i.inTrash ? !i.restoredAt : !trashed.contains(i.original)) bytes += i.size;
    }
    countBytes(t, e.kind, bytes);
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
  const bool allTrashed = std::all_of(items.begin(), items.end(), [](const Item& i) { return i.undoable(); });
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
    if (!i.undoable()) continue;
    any = true;
    if (!i.restoredAt) {
      restoredAt.reset();
      return;
    }
    if (!latest || *i.restoredAt > *latest) latest = i.restoredAt;
  }
  restoredAt = any ? latest : std::nullopt;
}

Journal::Journal(const QString& file)
    : file_(file),
      // The window's thread takes each write in at its next turn (unless a wait took it in already);
      // this object outlives the writes (its destructor waits for them). A writer thread merging
      // writes as they queue, not one result per request: Background does not fit.
      writer_(std::make_shared<JournalWriter>(file, maxEntries, [journal = this] {
        QMetaObject::invokeMethod(journal, [journal] { journal->takeWrites(); }, Qt::QueuedConnection);
      })) {
  // Whatever waits to be written is written before the program ends.
  if (QCoreApplication::instance())
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &Journal::flush);
  if (!Platform::existsNoFollow(file_)) return;
  // Its own data file, yet read as any outside file: never through a link, a regular file only.
  const std::optional<QByteArray> bytes = Platform::readOutsideFile(file_, maxFileBytes, Platform::Links::refuse);
  if (!bytes) {
    writer_->setDamaged();
    return;
  }
  lastBytes_ = bytes->size();
  std::optional<QList<JournalEntry>> read = JournalFormat::decode(*bytes);
  if (!read) {
    writer_->setDamaged();
    return;
  }
  for (JournalEntry& e : *read) (e.pendingOwner > 0 ? pending_ : entries_).append(std::move(e));
  if (recoverInterrupted()) save();
}

Journal::~Journal() {
  writer_->waitIdle();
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
    sharedJournal = new Journal(Platform::dataFolder() + QStringLiteral("/journal.json"));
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

void Journal::showSamples(const QList<JournalEntry>& entries) {
  samples_ = true;
  entries_ = entries;
  Q_EMIT changed();
}

void Journal::endSamples(const QList<JournalEntry>& entries) {
  samples_ = false;
  entries_ = entries;
  Q_EMIT changed();
}

QList<JournalEntry::Item> Journal::restorable(const JournalEntry& entry) const {
  if (samples_) return restorableAsRecorded(entry);
  QList<JournalEntry::Item> out = entry.restorable();
  out.removeIf([&](const JournalEntry::Item& i) { return i.made && madeSince(entries_, entry, i.original); });
  return out;
}

JournalTotals Journal::totals() const { return samples_ ? JournalTotals::asRecorded(entries_) : JournalTotals::of(entries_); }

void Journal::save() {
  if (samples_) return;
  writer_->write({entries_, pending_, settled_});
  if (lastBytes_ <= inlineBytes_) flush();
}

void Journal::waitForWriter() {
  writer_->waitFor(writer_->asked());
}

void Journal::flush() {
  waitForWriter();
  takeWrites();
}

void Journal::takeWrites() {
  const QList<JournalWriter::Outcome> outcomes = writer_->takeOutcomes();
  for (const JournalWriter::Outcome& o : outcomes) {
    if (o.read) {
      // What the file held joins what we know: other processes' entries and their put-backs.
      pending_.removeIf([](const JournalEntry& e) { return e.pendingOwner != Platform::ownProcessId(); });
      for (const JournalEntry& e : o.others)
        if (!settled_.contains(e.id)) pending_.append(e);
      const QList<JournalEntry> before = entries_;
      entries_ = JournalWriter::merged(entries_, o.done, maxEntries);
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

void Journal::add(JournalEntry::Kind kind, const JournalTitle& title, qint64 freed, const QList<Moved>& moved,
                  const QList<std::pair<QString, qint64>>& deleted, const QHash<QString, qint64>& sizes) {
  complete(QUuid(), kind, title, Removed{std::nullopt, freed, moved, deleted, sizes, {}});
}

void Journal::add(JournalEntry::Kind kind, const JournalTitle& title, const Removed& what) { complete(QUuid(), kind, title, what); }

Journal::Removal Journal::begin(JournalEntry::Kind kind, const JournalTitle& title, const QList<std::pair<QString, qint64>>& planned) {
  const Removal r = beginLater(kind, title, planned);
  // The moves start when this returns: the entry naming them must be on the disk first.
  flush();
  return r;
}

Journal::Removal Journal::beginLater(JournalEntry::Kind kind, const JournalTitle& title, const QList<std::pair<QString, qint64>>& planned) {
  Removal r;
  r.journal_ = this;
  r.kind_ = kind;
  r.title_ = title;
  r.written_ = [] {};
  if (samples_ || planned.isEmpty()) return r;
  JournalEntry e;
  e.id = QUuid::createUuid();
  e.date = nowWholeSeconds();
  e.kind = kind;
  e.title = title.text;
  e.titleFr = title.fr;
  e.titleEn = title.en;
  e.pendingOwner = Platform::ownProcessId();
  for (const auto& [path, size] : planned) {
    JournalEntry::Item i;
    i.original = path;
    i.size = size;
    e.items.append(i);
  }
  pending_.append(e);
  save();
  r.id_ = e.id;
  // Holds the writer, not the journal: the wait stays valid whatever becomes of this object.
  r.written_ = [w = writer_, target = writer_->asked()] { w->waitFor(target); };
  return r;
}

void Journal::Removal::done(const Removed& what) const {
  journal_->complete(id_, kind_, what.title.value_or(title_), what);
}

void Journal::complete(const QUuid& pending, JournalEntry::Kind kind, const JournalTitle& title, const Removed& what) {
  const bool hadPending = !pending.isNull() && pending_.removeIf([&pending](const JournalEntry& e) { return e.id == pending; }) > 0;
  JournalEntry e;
  for (const Moved& m : what.moved) {
    JournalEntry::Item i;
    i.original = m.original;
    i.inTrash = m.inTrash;
    i.size = what.sizes.value(m.original, 0);
    const std::optional<quint64> id = fileID(m.inTrash);
    // Numbers beyond the file's integer range are left out rather than stored wrong.
    if (id && *id <= quint64(std::numeric_limits<qint64>::max())) i.trashID = id;
    e.items.append(i);
  }
  for (const auto& [path, size] : what.deleted) {
    JournalEntry::Item i;
    i.original = path;
    i.size = size;
    e.items.append(i);
  }
  // Last, as the file keeps them.
  for (const auto& [path, made] : what.made) {
    JournalEntry::Item i;
    i.original = path;
    i.made = made;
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
  e.title = title.text;
  e.titleFr = title.fr;
  e.titleEn = title.en;
  e.freed = what.freed;
  entries_.prepend(e);
  if (entries_.size() > maxEntries) entries_.resize(maxEntries);
  Q_EMIT changed();
  save();
  QStringList touched;
  for (const JournalEntry::Item& i : e.items) {
    touched << i.original;
    if (i.inTrash) touched << *i.inTrash;
  }
  Changes::announce(changeKinds(kind), Changes::current(), touched);
}

void Journal::markRestored(const QSet<QString>& paths) {
  QList<Moved> back;
  for (const QString& path : paths) back.append(Moved{path, QString()});
  markRestored(back);
}

void Journal::markRestored(const QList<Moved>& back) {
  const QDateTime now = nowWholeSeconds();
  bool changedAny = false;
  QStringList touched;
  for (const Moved& m : back) {
    auto waiting = [&m](const JournalEntry::Item& i) {
      return i.original == m.original && i.inTrash && !i.restoredAt && (m.inTrash.isEmpty() || *i.inTrash == m.inTrash);
    };
    for (JournalEntry& e : entries_) {
      auto it = std::find_if(e.items.begin(), e.items.end(), waiting);
      if (it == e.items.end()) continue;
      // Sample entries name made-up places: what the put-back says came back is taken as is.
      if (samples_ || (exists(it->original) && !exists(*it->inTrash))) {
        it->restoredAt = now;
        e.refreshRestored();
        changedAny = true;
        touched << it->original << *it->inTrash;
      }
      break;
    }
  }
  if (changedAny) Q_EMIT changed();
  save();
  if (changedAny) Changes::announce(Changes::putBack(), Changes::current(), touched);
}

int Journal::undoMade(const JournalEntry& entry) {
  const QDateTime now = nowWholeSeconds();
  QList<qsizetype> undone;
  QStringList touched;
  for (qsizetype k = 0; k < entry.items.size(); ++k) {
    const JournalEntry::Item& i = entry.items[k];
    if (!i.made || i.restoredAt || madeSince(entries_, entry, i.original)) continue;
    if (!samples_) {
      if (!JournalEntry::madeUndoable(i)) continue;
      if (i.made->removed) {
        // Never over anything that came there since.
        QFile f(i.original);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) continue;
        if (f.write(i.made->content) != i.made->content.size() || !f.flush()) {
          f.close();
          Platform::removeNoFollow(i.original);
          continue;
        }
      } else {
        const std::optional<Platform::FileIdentity> id = Platform::identity(i.original);
        if (!id || !Platform::removeSeen(i.original, *id)) continue;
      }
    }
    undone << k;
    touched << i.original;
  }
  if (undone.isEmpty()) return 0;
  for (JournalEntry& e : entries_) {
    if (e.id != entry.id) continue;
    for (qsizetype k : undone)
      if (k < e.items.size() && e.items[k].original == entry.items[k].original && e.items[k].made) e.items[k].restoredAt = now;
    e.refreshRestored();
    break;
  }
  Q_EMIT changed();
  save();
  Changes::announce(Changes::putBack(), Changes::current(), touched);
  return int(undone.size());
}

int Journal::restore(const JournalEntry& entry) {
  // The program's own files first: a file it wrote may stand where an item goes back.
  const int undone = undoMade(entry);
  QList<Moved> moves;
  for (const JournalEntry::Item& i : restorable(entry))
    if (i.inTrash) moves.append(Moved{i.original, *i.inTrash});
  const PutBack::Outcome o = PutBack::moveFor(*this, moves);
  markRestored(o.back);
  return undone + int(o.back.size());
}

qint64 Journal::totalFreed() const {
  qint64 sum = 0;
  if (samples_) {
    for (const JournalEntry& e : entries_) sum += e.freed;
    return sum;
  }
  for (const JournalEntry& e : entries_)
    for (const JournalEntry::Item& i : e.items)
      if (!i.inTrash) sum += i.size;
  return sum;
}


std::optional<quint64> Journal::fileID(const QString& path) { return Platform::fileNumber(path); }
