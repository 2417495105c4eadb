// Duplicate detection: equal length, then equal digest of the first and last mebibyte, then equal
// bytes over the whole file, each file read once.
#include "Files/Duplicates.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Platform/FileContents.h"
#include "Platform/PathBytes.h"
#include "Platform/Platform.h"
#include "Platform/Walker.h"

namespace Duplicates {

namespace {

// The first folder below the home folder ("" for a path outside it or the home itself).
QString firstFolder(const QString& path, const QString& home) {
  const QString prefix = QDir::cleanPath(home) + u'/';
  if (home.isEmpty() || !path.startsWith(prefix)) return {};
  return path.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts).value(0);
}

}  // namespace

std::optional<QString> fingerprint(const QString& path) {
  std::optional<QString> out;
  Platform::keepingAccessDates({path}, [&] {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!Platform::readEnds(path, window, [&hash](const char* data, qint64 n) { hash.addData(QByteArrayView(data, n)); })) return false;
    out = QString::fromLatin1(hash.result().toHex());
    return true;
  });
  return out;
}

bool sameContent(const QString& a, const QString& b) {
  return Platform::keepingAccessDates({a, b}, [&] { return Platform::sameBytes(a, b, chunk); });
}

int placeRank(const QString& path) { return placeRank(path, FilesPlaces::system()); }

int placeRank(const QString& path, const FilesPlaces& places) {
  const QString first = firstFolder(path, places.home);
  if (first.isEmpty()) return 2;
  if (places.workNames.contains(first)) return 4;
  if (places.mediaNames.contains(first)) return 3;
  if (places.downloadNames.contains(first)) return 1;
  return 2;
}

bool inSyncedFolder(const QString& path) { return inSyncedFolder(path, FilesPlaces::system().home); }

bool inSyncedFolder(const QString& path, const QString& home) {
  static const QStringList names = {
      QStringLiteral("Dropbox"),  QStringLiteral("OneDrive"), QStringLiteral("Google Drive"),
      QStringLiteral("Box"),      QStringLiteral("Nextcloud"), QStringLiteral("ownCloud"),
      QStringLiteral("pCloud"),   QStringLiteral("MEGA"),     QStringLiteral("Sync"),
      QStringLiteral("Tresorit"), QStringLiteral("SynologyDrive"), QStringLiteral("Seafile"),
      QStringLiteral("Creative Cloud Files")};
  const QString first = firstFolder(path, home);
  if (first.isEmpty()) return false;
  return std::any_of(names.begin(), names.end(), [&](const QString& n) { return first.startsWith(n); });
}

bool stillIdentical(const QString& keep, const QString& copy) {
  const QString k = QDir::cleanPath(keep), c = QDir::cleanPath(copy);
  if (k == c) return false;
  const std::optional<Platform::FileFacts> ks = Platform::facts(k, true), cs = Platform::facts(c, true);
  if (!ks || !cs) return false;
  // Two names of one file (a hard link, a link, a folder reached twice) are never two copies:
  // throwing one away would throw the only one.
  if (ks->identity.device == cs->identity.device && ks->identity.number == cs->identity.number) return false;
  using Kind = Platform::FileIdentity::Kind;
  if (ks->identity.kind != Kind::file || cs->identity.kind != Kind::file) return false;
  if (ks->size != cs->size) return false;
  const std::optional<QString> fk = fingerprint(k);
  if (!fk) return false;
  const std::optional<QString> fc = fingerprint(c);
  if (!fc || *fk != *fc) return false;
  return sameContent(k, c);
}

namespace {

// Content reads of the duplicate pass run on a few threads of their own, not Background's shared
// pool (whose thread is the one waiting on them): enough to keep a fast disk busy, few enough not
// to thrash a slow one.
QThreadPool& readers() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
    p->setExpiryTimeout(2000);
    return p;
  }();
  return *pool;
}

// One read of a file being compared: small enough to stay in the reading thread's cache.
constexpr qint64 piece = 256 << 10;

// Read buffer of one thread, kept between files.
char* scratch() {
  thread_local std::unique_ptr<char[]> buf(new char[piece]);
  return buf.get();
}

// The first and last windows of a file, hashed a piece at a time; nothing when it cannot be read.
std::optional<quint64> endsPrint(const Platform::SeenFile& f) {
  const Platform::OpenFile open(f);
  char* buf = scratch();
  size_t h = 0x676c696d626f;
  const auto hash = [&](qint64 from, qint64 to) {
    for (qint64 at = from; at < to; at += piece) {
      const qint64 n = std::min(piece, to - at);
      if (!open.read(at, buf, n)) return false;
      h = qHash(QByteArrayView(buf, n), h);
    }
    return true;
  };
  if (!hash(0, std::min(window, f.size))) return std::nullopt;
  if (f.size > window && !hash(f.size - window, f.size)) return std::nullopt;
  return quint64(h);
}

// Bytes of the sets' first files that one round may hold; the bounds of one round's stretch; files
// of a group kept open between rounds (the others are opened for each read, so a large group
// never runs out of descriptors).
constexpr qint64 roundBudget = 64 << 20;
constexpr qint64 leastStretch = 1 << 20;
constexpr qint64 mostStretch = 8 << 20;
constexpr qsizetype mostOpen = 256;
constexpr qint64 none = std::numeric_limits<qint64>::max();

using ReadAt = std::function<bool(qsizetype file, qint64 at, char* into, qint64 length)>;

// Whether two files hold the same bytes from `from` to `to`.
bool sameStretch(const ReadAt& readAt, qsizetype a, qsizetype b, qint64 from, qint64 to) {
  std::unique_ptr<char[]> x(new char[piece]), y(new char[piece]);
  for (qint64 at = from; at < to; at += piece) {
    const qint64 n = std::min(piece, to - at);
    if (!readAt(a, at, x.get(), n) || !readAt(b, at, y.get(), n) || std::memcmp(x.get(), y.get(), size_t(n)) != 0) return false;
  }
  return true;
}

// One round over `sets` (files in keeper order): the bytes from `offset` to `end` split each set
// into the sets that agree there. `heads` holds a stretch for each set. Files that are left alone
// or cannot be read are passed to `drop`.
QList<QList<qsizetype>> splitRound(QList<QList<qsizetype>> sets, qint64 offset, qint64 end, char* heads, const ReadAt& readAt,
                                   const std::function<void(qsizetype)>& drop) {
  const qint64 stretch = end - offset;
  const qint64 pieces = (stretch + piece - 1) / piece;
  const auto head = [&](qsizetype set) { return heads + size_t(set) * size_t(stretch); };

  // 1. Each set's first file, whole, its pieces spread over the threads. A first file that
  //    cannot be read leaves its set, and the next one is read in its place.
  QList<qsizetype> waiting;
  for (qsizetype s = 0; s < sets.size(); ++s) waiting.append(s);
  while (!waiting.isEmpty()) {
    struct Task {
      qsizetype set;
      qint64 at;
    };
    std::vector<Task> tasks;
    for (qsizetype s : std::as_const(waiting))
      for (qint64 p = 0; p < pieces; ++p) tasks.push_back(Task{s, offset + p * piece});
    std::unique_ptr<std::atomic<bool>[]> failed(new std::atomic<bool>[size_t(sets.size())]{});
    QtConcurrent::blockingMap(&readers(), tasks, [&](const Task& t) {
      // Read only: the lists are shared with the other threads.
      if (!readAt(std::as_const(sets).at(t.set).first(), t.at, head(t.set) + (t.at - offset), std::min(piece, end - t.at)))
        failed[size_t(t.set)].store(true);
    });
    QList<qsizetype> again;
    for (qsizetype s : std::as_const(waiting)) {
      if (!failed[size_t(s)].load()) continue;
      drop(sets[s].takeFirst());
      if (sets[s].size() >= 2) again.append(s);
      else if (!sets[s].isEmpty()) drop(sets[s].takeFirst());
    }
    waiting = again;
  }

  // 2. Every other file, a piece at a time against its set's first, on the threads. A piece that
  //    differs is hashed on to the end of the stretch by the task that found it.
  struct Other {
    qsizetype file = 0;
    qsizetype set = 0;
    std::atomic<qint64> differsAt{none};  // start of the first piece found differing
    std::atomic<bool> failed{false};
    std::mutex lock;
    qint64 hashedFrom = none;
    size_t hash = 0;
  };
  std::vector<qsizetype> firstOther(size_t(sets.size()) + 1, 0);
  qsizetype count = 0;
  for (qsizetype s = 0; s < sets.size(); ++s) {
    firstOther[size_t(s)] = count;
    count += std::max<qsizetype>(0, sets[s].size() - 1);
  }
  firstOther[size_t(sets.size())] = count;
  std::vector<Other> others(static_cast<size_t>(count));
  for (qsizetype s = 0; s < sets.size(); ++s)
    for (qsizetype n = 1; n < sets[s].size(); ++n) {
      Other& o = others[size_t(firstOther[size_t(s)] + n - 1)];
      o.file = sets[s][n];
      o.set = s;
    }
  struct Task {
    qsizetype other;
    qint64 at;
  };
  std::vector<Task> tasks;
  tasks.reserve(size_t(count * pieces));
  for (qsizetype k = 0; k < count; ++k)
    for (qint64 p = 0; p < pieces; ++p) tasks.push_back(Task{k, offset + p * piece});
  QtConcurrent::blockingMap(&readers(), tasks, [&](const Task& t) {
    Other& o = others[size_t(t.other)];
    // An earlier piece already differs: the task that found it hashes on from there.
    if (o.failed.load(std::memory_order_relaxed) || o.differsAt.load() < t.at) return;
    char* buf = scratch();
    qint64 n = std::min(piece, end - t.at);
    if (!readAt(o.file, t.at, buf, n)) return o.failed.store(true);
    if (std::memcmp(buf, head(o.set) + (t.at - offset), size_t(n)) == 0) return;
    for (qint64 was = o.differsAt.load(); t.at < was && !o.differsAt.compare_exchange_weak(was, t.at);) {
    }
    size_t h = qHash(QByteArrayView(buf, n), 0x676c696d626f);
    for (qint64 at = t.at + n; at < end; at += n) {
      if (o.differsAt.load() < t.at) return;
      n = std::min(piece, end - at);
      if (!readAt(o.file, at, buf, n)) return o.failed.store(true);
      h = qHash(QByteArrayView(buf, n), h);
    }
    std::lock_guard guard(o.lock);
    if (o.differsAt.load() != t.at) return;
    o.hashedFrom = t.at;
    o.hash = h;
  });

  // 3. The new sets: each set's first with every file like it, then the files that differ from
  //    it, grouped by where they start to differ and their hash and proven alike byte by byte.
  QList<QList<qsizetype>> next;
  for (qsizetype s = 0; s < sets.size(); ++s) {
    if (sets[s].isEmpty()) continue;
    QList<QList<qsizetype>> parts{{sets[s].first()}};
    QList<std::pair<qint64, size_t>> keys{{none, 0}};
    for (qsizetype k = firstOther[size_t(s)]; k < firstOther[size_t(s) + 1]; ++k) {
      const Other& o = others[size_t(k)];
      if (o.failed.load()) {
        drop(o.file);
        continue;
      }
      if (o.differsAt.load() == none) {
        parts.first().append(o.file);
        continue;
      }
      const std::pair<qint64, size_t> key{o.hashedFrom, o.hash};
      qsizetype g = 1;
      while (g < parts.size() && !(keys[g] == key && sameStretch(readAt, parts[g].first(), o.file, o.hashedFrom, end))) ++g;
      if (g < parts.size()) {
        parts[g].append(o.file);
      } else {
        parts.append(QList<qsizetype>{o.file});
        keys.append(key);
      }
    }
    for (const QList<qsizetype>& part : std::as_const(parts)) {
      if (part.size() >= 2) next.append(part);
      else drop(part.first());  // alone: read no further
    }
  }
  return next;
}

// Stores the copies of one cluster (its first member is the kept copy) in the results.
void record(const QList<FileWalk::Candidate>& candidates, const QList<qsizetype>& cluster,
            QHash<QString, BigFile>& results, QStringList& order) {
  const QString keep = candidates.at(cluster.first()).path;
  const QString keepName = QFileInfo(keep).fileName();
  for (qsizetype j = 1; j < cluster.size(); ++j) {
    const FileWalk::Candidate& c = candidates.at(cluster.at(j));
    const auto found = results.constFind(c.path);
    BigFile rec;
    rec.id = c.path;
    rec.url = c.path;
    rec.size = c.size;
    rec.lastOpened = found != results.constEnd() ? found->lastOpened : FileWalk::lastUsed(c.path);
    rec.duplicateOf = keepName;
    rec.keepPath = keep;
    rec.alreadyExtracted = found != results.constEnd() && found->alreadyExtracted;
    rec.oldDownload = found != results.constEnd() && found->oldDownload;
    rec.seen = c.seen;
    if (found == results.constEnd()) order.append(c.path);
    results.insert(c.path, rec);
  }
}

}  // namespace

// Splits files of one length (given in keeper order) into sets of identical bytes. Every file is
// read once, from start to end, one stretch per round. In a round the first file of each set is
// read whole and every other file is read a piece at a time on the reading threads, each piece
// compared byte for byte with the same bytes of its set's first, so a set that comes out is proven
// identical. A file whose stretch differs is hashed from its first differing piece on, which sorts
// the differing files among themselves without comparing each with every other; those that still
// agree are compared byte for byte before they form a set. A file left alone in its set is read no
// further, and the reading stops as soon as no set of two remains.
QList<QList<qsizetype>> identicalSets(const QList<Platform::SeenFile>& files, qint64 length) {
  QList<QList<qsizetype>> sets;
  if (files.size() < 2) return sets;
  {
    QList<qsizetype> all;
    for (qsizetype i = 0; i < files.size(); ++i) all.append(i);
    sets.append(all);
  }
  std::vector<Platform::OpenFile> opened(size_t(std::min(files.size(), mostOpen)));
  QtConcurrent::blockingMap(&readers(), opened, [&files, &opened](Platform::OpenFile& f) {
    f = Platform::OpenFile(files.at(&f - opened.data()));
  });
  const ReadAt readAt = [&files, &opened](qsizetype file, qint64 at, char* into, qint64 n) {
    return size_t(file) < opened.size() ? opened[size_t(file)].read(at, into, n) : Platform::readStretch(files.at(file), at, into, n);
  };
  const auto drop = [&opened](qsizetype file) {
    if (size_t(file) < opened.size()) opened[size_t(file)].close();
  };
  std::unique_ptr<char[]> heads;  // not cleared: every byte used is read first
  size_t held = 0;
  for (qint64 offset = 0; offset < length && !sets.isEmpty();) {
    const qint64 stretch = std::min(length - offset, std::clamp(roundBudget / qint64(sets.size()), leastStretch, mostStretch));
    // Many sets at once go a batch at a time, so the first files' stretches stay within the budget.
    const qsizetype batch = std::max<qsizetype>(1, roundBudget / stretch);
    if (held < size_t(stretch) * size_t(std::min(batch, sets.size()))) {
      held = size_t(stretch) * size_t(std::min(batch, sets.size()));
      heads.reset(new char[held]);
    }
    QList<QList<qsizetype>> next;
    for (qsizetype from = 0; from < sets.size(); from += batch)
      next += splitRound(sets.mid(from, batch), offset, offset + stretch, heads.get(), readAt, drop);
    sets = std::move(next);
    offset += stretch;
  }
  return sets;
}

void duplicatePass(const QList<FileWalk::Candidate>& candidates, const FilesPlaces& places,
                   QHash<QString, BigFile>& results, QStringList& order) {
  QHash<qint64, QList<qsizetype>> byLength;
  QList<qint64> lengths;
  for (qsizetype i = 0; i < candidates.size(); ++i) {
    auto& group = byLength[candidates.at(i).length];
    if (group.isEmpty()) lengths.append(candidates.at(i).length);
    group.append(i);
  }
  // Only files that share their length with another are ever read.
  QList<qsizetype> shared;
  for (qint64 length : std::as_const(lengths))
    if (byLength.value(length).size() >= 2) shared.append(byLength.value(length));
  if (shared.isEmpty()) return;
  QStringList read;
  for (qsizetype i : std::as_const(shared)) read.append(candidates.at(i).path);

  Platform::keepingAccessDates(read, [&] {
    // Each file seen once (still a regular file of the length the walk found) and its two ends
    // hashed, in parallel.
    struct Seen {
      qsizetype index = 0;
      std::optional<Platform::SeenFile> file;
      std::optional<quint64> print;
    };
    QList<Seen> seen;
    for (qsizetype i : std::as_const(shared)) seen.append(Seen{i, {}, {}});
    QtConcurrent::blockingMap(&readers(), seen, [&candidates](Seen& s) {
      const FileWalk::Candidate& c = candidates.at(s.index);
      s.file = Platform::seeFile(Platform::encodePath(c.path));
      if (s.file && s.file->size == c.length) s.print = endsPrint(*s.file);
    });
    QHash<qsizetype, qsizetype> at;  // candidate index -> place in `seen`
    for (qsizetype k = 0; k < seen.size(); ++k) at.insert(seen.at(k).index, k);

    for (qint64 length : std::as_const(lengths)) {
      const QList<qsizetype>& group = byLength[length];
      if (group.size() < 2) continue;
      // Buckets by the two windows' bytes; identical files always share one.
      QHash<quint64, QList<qsizetype>> buckets;
      QList<quint64> prints;
      for (qsizetype i : group) {
        const std::optional<quint64> fp = seen.at(at.value(i)).print;
        if (!fp) continue;
        auto& bucket = buckets[*fp];
        if (bucket.isEmpty()) prints.append(*fp);
        bucket.append(i);
      }
      for (quint64 fp : std::as_const(prints)) {
        QList<qsizetype> bucket = buckets.value(fp);
        if (bucket.size() < 2) continue;
        // Keeper order: the better place first, then the older file; ties keep the walk's order.
        QHash<qsizetype, std::pair<int, qint64>> key;
        for (qsizetype i : bucket) {
          const std::optional<QDateTime> born = FileWalk::creationDate(candidates.at(i).path);
          key.insert(i, {placeRank(candidates.at(i).path, places),
                         born ? born->toMSecsSinceEpoch() : std::numeric_limits<qint64>::max()});
        }
        std::stable_sort(bucket.begin(), bucket.end(), [&](qsizetype a, qsizetype b) {
          const auto& ka = key[a];
          const auto& kb = key[b];
          if (ka.first != kb.first) return ka.first > kb.first;
          return ka.second < kb.second;
        });
        QList<Platform::SeenFile> files;
        for (qsizetype i : bucket) files.append(*seen.at(at.value(i)).file);
        for (const QList<qsizetype>& set : identicalSets(files, length)) {
          QList<qsizetype> cluster;
          for (qsizetype j : set) cluster.append(bucket.at(j));
          record(candidates, cluster, results, order);
        }
      }
    }
    return true;
  });
}

}  // namespace Duplicates
