/*
 * Holds the records a walk found and carries out moves to the Trash and back, while the window
 * stays free. Walks, comparisons and moves run in background workers that get copies of what they
 * need; their callbacks then write the model's state and emit changed(), which the screen rebuilds
 * from. A walk replaces files_, and a move takes records out of it and joins undo_; a batch of
 * copies is also noted in dupUndo_, so it can be undone as a whole or one move at a time. Both
 * lists, freed_ and dupDone_ must be kept in step.
 */
#include "Files/FilesModel.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "Core/Background.h"
#include "Core/Changes.h"
#include "Core/Clock.h"
#include "Core/I18n.h"
#include "Core/Journal.h"
#include "Core/PutBack.h"
#include "Core/Stats.h"
#include "Files/Duplicates.h"
#include "Files/FileWalk.h"
#include "Platform/Platform.h"

namespace {
QString fileName(const QString& path) { return QFileInfo(path).fileName(); }
}  // namespace

// ---- Model ----

FilesModel::FilesModel() : FilesModel(FilesPlaces::system()) {}

FilesModel::FilesModel(FilesPlaces places, Journal* journal, QObject* parent)
    : QObject(parent), places_(std::move(places)), journal_(journal) {}

FilesModel::~FilesModel() {
  // Background work holds no pointer to the model, but tests remove their fixture homes after it.
  for (QFutureWatcherBase* w : findChildren<QFutureWatcherBase*>()) w->waitForFinished();
}

Journal& FilesModel::journal() const { return journal_ ? *journal_ : Journal::shared(); }

// Like the setters below, this emits even when the value is the same, so a slot of changed() must
// not call one unconditionally.
void FilesModel::setFiles(const QList<BigFile>& files) {
  files_ = files;
  Q_EMIT changed();
}
void FilesModel::setScanning(bool on) {
  scanning_ = on;
  Q_EMIT changed();
}
void FilesModel::setScanned(bool on) {
  scanned_ = on;
  Q_EMIT changed();
}
// Does not search by itself: the new threshold counts from the next scan().
void FilesModel::setThreshold(qint64 bytes) {
  threshold_ = bytes;
  Q_EMIT changed();
}
void FilesModel::setFilter(FileFilter f) {
  filter_ = f;
  Q_EMIT changed();
}
void FilesModel::setLastScan(const std::optional<QDateTime>& date) {
  lastScan_ = date;
  Q_EMIT changed();
}
void FilesModel::setShowDuplicates(bool on) {
  showDuplicates_ = on;
  Q_EMIT changed();
}
void FilesModel::setDupSelection(const QSet<QString>& ids) {
  dupSelection_ = ids;
  Q_EMIT changed();
}
void FilesModel::setTicked(const QString& id, bool on) {
  if (on) dupSelection_.insert(id);
  else dupSelection_.remove(id);
  Q_EMIT changed();
}

// ---- Derived ----

namespace {
// Each filter tests its own field, so a record with two of them set is counted under both.
bool matches(const BigFile& f, FileFilter filter) {
  switch (filter) {
    case FileFilter::all: return true;
    case FileFilter::duplicates: return f.duplicateOf.has_value();
    case FileFilter::extracted: return f.alreadyExtracted;
    case FileFilter::old: return f.oldDownload;
  }
  // Reached only by a value outside the enumerators, as a cast from an int can give: nothing is
  // hidden then.
  return true;
}
}  // namespace

QList<BigFile> FilesModel::visible() const {
  QList<BigFile> out;
  for (const BigFile& f : files_)
    if (matches(f, filter_)) out.append(f);
  return out;
}

int FilesModel::count(FileFilter f) const {
  return int(std::count_if(files_.begin(), files_.end(), [f](const BigFile& b) { return matches(b, f); }));
}

QList<BigFile> FilesModel::duplicates() const {
  QList<BigFile> out;
  for (const BigFile& f : files_)
    if (f.duplicateOf) out.append(f);
  return out;
}

QList<FilesModel::Group> FilesModel::duplicateGroups() const { return groupsOf(duplicates()); }

// The index holds positions rather than references, which appending to the list could invalidate;
// sorting therefore waits until every copy is placed.
QList<FilesModel::Group> FilesModel::groupsOf(const QList<BigFile>& copies) {
  QList<Group> groups;
  QHash<QString, qsizetype> index;
  for (const BigFile& f : copies) {
    // Copies without a kept path all fall into one group, under the empty key.
    const QString key = f.keepPath.value_or(QString());
    auto it = index.constFind(key);
    if (it == index.constEnd()) {
      index.insert(key, groups.size());
      groups.append(Group{key, {f}});
    } else {
      groups[*it].extras.append(f);
    }
  }
  for (Group& g : groups)
    std::stable_sort(g.extras.begin(), g.extras.end(), [](const BigFile& a, const BigFile& b) { return a.url < b.url; });
  // A group ranks by its first copy in path order, not by its sum: two copies of 50 MB come after
  // a single one of 80 MB.
  auto first = [](const Group& g) { return g.extras.isEmpty() ? qint64(0) : g.extras.first().size; };
  std::stable_sort(groups.begin(), groups.end(), [&](const Group& a, const Group& b) { return first(a) > first(b); });
  return groups;
}

// ---- Scan ----

void FilesModel::scan() {
  scanning_ = true;
  // Cleared at the start and not in the callback, so that a markStale() during a repeat walk still
  // leads to another one. dupDone_ is left alone: the batch's undo outlives a new search.
  stale_ = false;
  dupNote_.reset();
  dupReverted_.reset();
  Q_EMIT changed();
  const qint64 threshold = threshold_;
  const FilesPlaces places = places_;
  // A scan asked for while another runs supersedes it: only the newest publishes.
  Background::latest(
      this, scans_, [threshold, places] { return FileWalk::find(threshold, places); },
      [this](const QList<BigFile>& result) {
        files_ = result;
        scanning_ = false;
        scanned_ = true;
        lastScan_ = Clock::now();
        Q_EMIT changed();
        Q_EMIT scanFinished();
      });
}

QList<BigFile> FilesModel::safeDuplicates() const {
  QList<BigFile> out;
  for (const BigFile& f : duplicates()) {
    // A kept "a.zip" with a copy "a (1).zip" fails this test, so that copy is left for the user to
    // tick.
    const bool sameName = !f.keepPath || fileName(*f.keepPath) == fileName(f.url);
    if (sameName && !Duplicates::inSyncedFolder(f.url, places_.home)) out.append(f);
  }
  return out;
}

void FilesModel::openDuplicates() {
  QSet<QString> ticked;
  // The ticks of an earlier opening are replaced, not added to.
  for (const BigFile& f : safeDuplicates()) ticked.insert(f.id);
  dupSelection_ = ticked;
  dupNote_.reset();
  dupReverted_.reset();
  showDuplicates_ = true;
  Q_EMIT changed();
}

// ---- Trash and undo ----

void FilesModel::forget(const BigFile& file) {
  files_.removeIf([&](const BigFile& f) { return f.id == file.id; });
  // Copies whose kept copy just left are plain records again, never to be thrown on its word.
  for (BigFile& f : files_) {
    // A record without a kept path never equals the file's path, so it is skipped as well.
    if (f.keepPath != file.url) continue;
    f.duplicateOf.reset();
    f.keepPath.reset();
    dupSelection_.remove(f.id);
  }
}

void FilesModel::markStale() {
  // A Trash copy gone, or its place taken again, cannot be put back by this screen any more.
  auto gone = [](const Moved& m) { return !Platform::existsNoFollow(m.inTrash) || Platform::existsNoFollow(m.original); };
  // What came back (put back elsewhere) is no longer freed; what left the Trash stays freed.
  auto back = [](const Moved& m) { return Platform::existsNoFollow(m.original) && !Platform::existsNoFollow(m.inTrash); };
  const qsizetype before = undo_.size() + dupUndo_.size();
  qint64 cameBack = 0, dupBack = 0;
  // Take a batch of three copies of 20 MB, one put back elsewhere and one deleted from the Trash:
  // dupDone_ ends at 1 copy and 40 MB, and dupLost_ goes up by 1.
  for (const Moved& m : dupUndo_) {
    if (back(m)) dupBack += movedSizes_.value(m.inTrash);
    else if (gone(m)) ++dupLost_;  // the batch's undo will say it could not bring it back
  }
  // undo_ holds the batch's moves too, so cameBack alone lowers freed_; adding dupBack would
  // subtract them twice. While a single undo runs, its own callback does the subtraction.
  if (!reverting_) {
    for (const Moved& m : undo_)
      if (back(m)) cameBack += movedSizes_.value(m.inTrash);
    undo_.removeIf(gone);
  }
  dupUndo_.removeIf(gone);
  freed_ = std::max<qint64>(0, freed_ - cameBack);
  if (dupDone_ && dupUndo_.isEmpty()) dupDone_.reset();
  else if (dupDone_) *dupDone_ = DupDone{int(dupUndo_.size()), std::max<qint64>(0, dupDone_->bytes - dupBack)};
  // Before a first search there is no listing to refresh.
  if (scanned_) stale_ = true;
  if (undo_.size() + dupUndo_.size() != before) Q_EMIT changed();
}

void FilesModel::scanIfStale() {
  // When something is still running, stale_ stays set and a later call starts the walk.
  if (stale_ && !scanning_ && !dupRunning_ && !reverting_) scan();
}

void FilesModel::trash(const BigFile& file) {
  // A row stays listed until its move ends, so a second click on it has to be ignored here.
  if (dupRunning_ || trashing_.contains(file.id)) return;
  // Only the file the scan listed goes: one put in its place since (renamed over, a folder, a
  // link) stays where it is.
  const std::optional<Platform::FileIdentity> seen = file.seen;
  if (!seen || seen->kind != Platform::FileIdentity::Kind::file || Platform::identity(file.url) != seen) return;
  const JournalTitle title = JournalTitle::both([&file] { return L("%@ mis à la Corbeille", fileName(file.url)); });
  const Journal::Removal removal = journal().beginLater(JournalEntry::Kind::file, title, {{file.url, file.size}});
  trashing_.insert(file.id);
  // The move waits for the journal's record of it, which is not written on the window's thread.
  Background::run(
      this,
      [url = file.url, seen = *seen, removal] {
        removal.waitUntilWritten();
        return Disk::trashKeepingTrace(url, seen);
      },
      [this, file, removal](const std::optional<Moved>& moved) {
        const Changes::Source self(this);  // the list drops the file itself
        // Cleared on failure too, otherwise the file could not be tried again.
        trashing_.remove(file.id);
        if (!moved) {
          removal.nothingMoved();
          Q_EMIT trashFinished();
          return;
        }
        undo_.append(*moved);
        // Keyed by the Trash copy, which is how markStale() looks up what a move had freed.
        movedSizes_.insert(moved->inTrash, file.size);
        Stats::addTrashed(file.size);
        removal.done({.freed = file.size, .moved = {*moved}, .sizes = {{file.url, file.size}}});
        forget(file);
        freed_ += file.size;
        Q_EMIT changed();
        Q_EMIT trashFinished();
      });
}

void FilesModel::revertLast() {
  if (undo_.isEmpty() || reverting_) return;
  // Taken off before the work starts, so no other undo can pick the same move.
  const Moved m = undo_.takeLast();
  reverting_ = true;
  Q_EMIT changed();
  // A put-back across volumes is a whole copy: never on the window's thread.
  PutBack::Options measured;
  measured.measure = true;
  PutBack::run(
      this, journal(), {m},
      [this, m](const PutBack::Outcome& o) {
        const bool back = !o.back.isEmpty();
        const qint64 bytes = o.bytesBack;
        reverting_ = false;
        // False if the move was not in the batch or markStale() has already dropped it, so the
        // batch's bytes go down only once. Undoing 20 MB of a batch of 3 copies and 60 MB leaves 2
        // and 40 MB.
        if (dupUndo_.removeOne(m)) {
          if (dupUndo_.isEmpty()) dupDone_.reset();
          else if (dupDone_) dupDone_ = DupDone{int(dupUndo_.size()), std::max<qint64>(0, dupDone_->bytes - bytes)};
        }
        if (back) freed_ = std::max<qint64>(0, freed_ - bytes);
        Q_EMIT changed();
        Q_EMIT revertFinished();
        // The record left files_ when the file was moved; only a new walk lists it again.
        if (back) scan();
      },
      measured);
}

void FilesModel::trashDuplicates() {
  if (dupRunning_) return;
  QList<BigFile> batch;
  // Starting from duplicates() ignores ticks whose record has gone or is no longer a copy.
  for (const BigFile& f : duplicates())
    if (dupSelection_.contains(f.id)) batch.append(f);
  showDuplicates_ = false;
  dupNote_.reset();
  dupReverted_.reset();
  // Until the callback clears it, this holds off trash(), scanIfStale() and a second batch.
  dupRunning_ = true;
  Q_EMIT changed();
  QList<std::pair<QString, qint64>> planned;
  for (const BigFile& f : batch) planned.append({f.url, f.size});
  const Journal::Removal removal =
      journal().beginLater(JournalEntry::Kind::duplicates,
                           JournalTitle::both([n = batch.size()] { return L("%@ copies en double mises à la Corbeille", n); }), planned);
  Background::run(
      this,
      [batch, removal] {
        removal.waitUntilWritten();
        BatchResult r;
        r.batch = int(batch.size());
        for (const BigFile& f : batch) {
          // With no kept copy to compare against, nothing proves the file is a duplicate, so it
          // stays.
          if (!f.keepPath) continue;
          // What goes is the copy the scan found: one swapped in since, before or after the
          // comparison, stays where it is.
          const std::optional<Platform::FileIdentity>& seen = f.seen;
          // Compared again at the moment of the move, because the kept copy may have changed since
          // the walk.
          if (!seen || !Duplicates::stillIdentical(*f.keepPath, f.url)) continue;
          const std::optional<Moved> moved = Disk::trashKeepingTrace(f.url, *seen);
          if (!moved) continue;
          r.moved.append(*moved);
          r.total += f.size;
          r.sizes.insert(f.url, f.size);
        }
        return r;
      },
      [this, removal](const BatchResult& r) {
        const Changes::Source self(this);
        dupRunning_ = false;
        // A batch of 5 with 3 moved leaves 2, and so the plural note.
        const qsizetype left = r.batch - r.moved.size();
        if (left == 1)
          dupNote_ = L("1 copie laissée en place : l'original a changé ou disparu, ou macOS a refusé. Relance la recherche.");
        else if (left >= 2)
          dupNote_ = L("%@ copies laissées en place : l'original a changé ou disparu, ou macOS a refusé. Relance la recherche.", left);
        if (!r.moved.isEmpty()) {
          undo_.append(r.moved);
          for (const Moved& m : r.moved) movedSizes_.insert(m.inTrash, r.sizes.value(m.original));
          Stats::addTrashed(r.total);
          // The title given beforehand counted the planned copies; this one counts those really
          // moved.
          const JournalTitle title = JournalTitle::both([n = r.moved.size()] {
            return n == 1 ? L("1 copie en double mise à la Corbeille") : L("%@ copies en double mises à la Corbeille", n);
          });
          removal.done({.title = title, .freed = r.total, .moved = r.moved, .sizes = r.sizes});
          QSet<QString> gone;
          for (const Moved& m : r.moved) gone.insert(m.original);
          // Relies on a record's id being its path, since the set holds original paths.
          files_.removeIf([&](const BigFile& f) { return gone.contains(f.id); });
          freed_ += r.total;
          dupDone_ = DupDone{int(r.moved.size()), r.total};
          // Replaces the previous batch, whose moves remain in undo_ for revertLast(). When
          // nothing moved, the earlier batch keeps its banner and its undo.
          dupUndo_ = r.moved;
          dupLost_ = 0;
        } else {
          removal.nothingMoved();
        }
        Q_EMIT changed();
        Q_EMIT batchFinished();
      });
}

void FilesModel::revertDuplicates() {
  if (!dupDone_) return;
  const qint64 remembered = dupDone_->bytes;
  const int lost = std::exchange(dupLost_, 0);
  QList<Moved> items;
  // Copies already undone one by one are no longer in undo_, so they are not put back twice.
  for (const Moved& m : undo_)
    if (dupUndo_.contains(m)) items.append(m);
  undo_.removeIf([&](const Moved& m) { return dupUndo_.contains(m); });
  // Emptied only after the two filters above have used it. With dupDone_ reset before the work
  // starts, a second click returns at once.
  dupUndo_.clear();
  dupDone_.reset();
  Q_EMIT changed();
  PutBack::Options measured;
  measured.measure = true;
  PutBack::run(
      this, journal(), items,
      [this, remembered, lost](const PutBack::Outcome& o) {
        // Never takes off more than the batch still counted: with 40 MB remembered and 45 MB
        // measured, freed_ drops by 40 MB.
        freed_ = std::max<qint64>(0, freed_ - std::min(remembered, o.bytesBack));
        scan();  // before the line below: a search clears it
        // Copies lost before the undo count as left: of three, one lost earlier and two put back
        // give 2 back and 1 left.
        dupReverted_ = DupReverted{int(o.back.size()), int(o.left.size()) + lost};
        Q_EMIT changed();
        Q_EMIT revertFinished();
      },
      measured);
}
