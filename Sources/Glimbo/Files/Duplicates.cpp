// Duplicate detection: equal length, then equal digest of the first and last mebibyte, then equal
// bytes over the whole file, each file read once; which copy stays; and the re-check before a
// copy goes.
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
#include <memory>
#include <vector>

#include "Files/FilesModel.h"
#include "Platform/FileContents.h"
#include "Platform/Platform.h"
#include "Platform/Walker.h"

namespace {

// The first folder below the home folder ("" for a path outside it or the home itself).
QString firstFolder(const QString& path, const QString& home) {
  const QString prefix = QDir::cleanPath(home) + u'/';
  if (home.isEmpty() || !path.startsWith(prefix)) return {};
  return path.mid(prefix.size()).split(u'/', Qt::SkipEmptyParts).value(0);
}

}  // namespace

bool FilesModel::keepingAccessDates(const QStringList& paths, const std::function<bool()>& body) {
  return Platform::keepingAccessDates(paths, body);
}

std::optional<QString> FilesModel::fingerprint(const QString& path) {
  std::optional<QString> out;
  keepingAccessDates({path}, [&] {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!Platform::readEnds(path, window, [&hash](const char* data, qint64 n) { hash.addData(QByteArrayView(data, n)); })) return false;
    out = QString::fromLatin1(hash.result().toHex());
    return true;
  });
  return out;
}

std::optional<quint64> FilesModel::quickPrint(const QString& path) {
  std::optional<quint64> out;
  keepingAccessDates({path}, [&] {
    size_t h = 0x676c696d626f;
    if (!Platform::readEnds(path, window, [&h](const char* data, qint64 n) { h = qHash(QByteArrayView(data, n), h); })) return false;
    out = quint64(h);
    return true;
  });
  return out;
}

bool FilesModel::sameContent(const QString& a, const QString& b) {
  return keepingAccessDates({a, b}, [&] { return Platform::sameBytes(a, b, chunk); });
}

int FilesModel::placeRank(const QString& path) { return placeRank(path, FilesPlaces::system()); }

int FilesModel::placeRank(const QString& path, const FilesPlaces& places) {
  const QString first = firstFolder(path, places.home);
  if (first.isEmpty()) return 2;
  if (places.workNames.contains(first)) return 4;
  if (places.mediaNames.contains(first)) return 3;
  if (places.downloadNames.contains(first)) return 1;
  return 2;
}

bool FilesModel::inSyncedFolder(const QString& path) { return inSyncedFolder(path, FilesPlaces::system().home); }

bool FilesModel::inSyncedFolder(const QString& path, const QString& home) {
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

bool FilesModel::stillIdentical(const QString& keep, const QString& copy) {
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

// Content reads of the duplicate pass run on a few threads of their own: enough to keep a fast
// disk busy, few enough not to thrash a slow one.
QThreadPool& readers() {
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4));
    p->setExpiryTimeout(2000);
    return p;
  }();
  return *pool;
}

// Read buffer of one thread, kept between files.
char* scratch(qint64 size) {
  thread_local std::vector<char> buf;
  if (qint64(buf.size()) < size) buf.resize(size_t(size));
  return buf.data();
}

// The first and last windows of a file, hashed; nothing when it cannot be read.
std::optional<quint64> endsPrint(const Platform::SeenFile& f) {
  const qint64 w = std::min(FilesModel::window, f.size);
  char* buf = scratch(FilesModel::window);
  size_t h = 0x676c696d626f;
  if (!Platform::readStretch(f, 0, buf, w)) return std::nullopt;
  h = qHash(QByteArrayView(buf, w), h);
  if (f.size > FilesModel::window) {
    if (!Platform::readStretch(f, f.size - FilesModel::window, buf, FilesModel::window)) return std::nullopt;
    h = qHash(QByteArrayView(buf, FilesModel::window), h);
  }
  return quint64(h);
}

// Memory that one round of reads may hold, and the bounds of one stretch per file.
constexpr qint64 roundBudget = 64 << 20;
constexpr qint64 leastStretch = 64 << 10;
constexpr qint64 mostStretch = 4 << 20;

// Splits files of one length (given in keeper order) into sets of identical bytes. Every file is
// read once, from start to end, one stretch per round, the files of a round in parallel; each
// stretch is compared byte for byte with the stretch of its set's first file, so a set that comes
// out is proven identical. A file left alone in its set is read no further, and the reading stops
// as soon as no set of two remains.
QList<QList<qsizetype>> identicalSets(const QList<Platform::SeenFile>& files, qint64 length) {
  QList<QList<qsizetype>> sets;
  {
    QList<qsizetype> all;
    for (qsizetype i = 0; i < files.size(); ++i) all.append(i);
    sets.append(all);
  }
  struct Slot {
    qsizetype file = 0;
    char* data = nullptr;
    size_t hash = 0;
    bool ok = false;
  };
  std::vector<char> memory;
  for (qint64 offset = 0; offset < length && !sets.isEmpty();) {
    std::vector<Slot> slots;
    for (const QList<qsizetype>& s : std::as_const(sets))
      for (qsizetype i : s) slots.push_back(Slot{i});
    const qint64 stretch = std::min(length - offset, std::clamp(roundBudget / qint64(slots.size()), leastStretch, mostStretch));
    memory.resize(size_t(stretch) * slots.size());
    for (size_t k = 0; k < slots.size(); ++k) slots[k].data = memory.data() + k * size_t(stretch);
    QtConcurrent::blockingMap(&readers(), slots, [&files, offset, stretch](Slot& s) {
      s.ok = Platform::readStretch(files.at(s.file), offset, s.data, stretch);
      if (s.ok) s.hash = qHash(QByteArrayView(s.data, stretch), 0x676c696d626f);
    });
    QList<QList<qsizetype>> next;
    size_t k = 0;
    for (const QList<qsizetype>& s : std::as_const(sets)) {
      // Within one set, each file joins the first new set whose first stretch holds its bytes.
      QList<QList<size_t>> parts;
      for (qsizetype n = 0; n < s.size(); ++n, ++k) {
        if (!slots[k].ok) continue;
        auto it = std::find_if(parts.begin(), parts.end(), [&](const QList<size_t>& p) {
          const Slot& first = slots[p.first()];
          return first.hash == slots[k].hash && std::memcmp(first.data, slots[k].data, size_t(stretch)) == 0;
        });
        if (it != parts.end()) it->append(k);
        else parts.append(QList<size_t>{k});
      }
      for (const QList<size_t>& p : std::as_const(parts)) {
        if (p.size() < 2) continue;
        QList<qsizetype> kept;
        for (size_t j : p) kept.append(slots[j].file);
        next.append(kept);
      }
    }
    sets = std::move(next);
    offset += stretch;
  }
  return sets;
}

}  // namespace

void FilesModel::duplicatePass(const QList<DupCandidate>& candidates, const FilesPlaces& places,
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

  keepingAccessDates(read, [&] {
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
      const DupCandidate& c = candidates.at(s.index);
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
          const std::optional<QDateTime> born = creationDate(candidates.at(i).path);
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

void FilesModel::record(const QList<DupCandidate>& candidates, const QList<qsizetype>& cluster,
                        QHash<QString, BigFile>& results, QStringList& order) {
  const QString keep = candidates.at(cluster.first()).path;
  const QString keepName = QFileInfo(keep).fileName();
  for (qsizetype j = 1; j < cluster.size(); ++j) {
    const DupCandidate& c = candidates.at(cluster.at(j));
    const auto found = results.constFind(c.path);
    BigFile rec;
    rec.id = c.path;
    rec.url = c.path;
    rec.size = c.size;
    rec.lastOpened = found != results.constEnd() ? found->lastOpened : lastUsed(c.path);
    rec.duplicateOf = keepName;
    rec.keepPath = keep;
    rec.alreadyExtracted = found != results.constEnd() && found->alreadyExtracted;
    rec.oldDownload = found != results.constEnd() && found->oldDownload;
    if (found == results.constEnd()) order.append(c.path);
    results.insert(c.path, rec);
  }
}
