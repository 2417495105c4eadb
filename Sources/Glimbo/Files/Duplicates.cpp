// Duplicate detection: equal length, then equal fingerprint of the first and last mebibyte, then
// equal bytes over the whole file; which copy stays; and the re-check before a copy goes.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "Platform/Walker.h"
#include "Files/FilesModel.h"
#include "Platform/Platform.h"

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

void FilesModel::duplicatePass(const QList<DupCandidate>& candidates, const FilesPlaces& places,
                               QHash<QString, BigFile>& results, QStringList& order) {
  QHash<qint64, QList<qsizetype>> byLength;
  QList<qint64> lengths;
  for (qsizetype i = 0; i < candidates.size(); ++i) {
    auto& group = byLength[candidates.at(i).length];
    if (group.isEmpty()) lengths.append(candidates.at(i).length);
    group.append(i);
  }
  for (qint64 length : std::as_const(lengths)) {
    const QList<qsizetype>& group = byLength[length];
    if (group.size() < 2) continue;
    // Buckets by the two windows' bytes; identical files always share one, and a rare
    // collision only costs a comparison, since clusters are formed by comparing every byte.
    QHash<quint64, QList<qsizetype>> buckets;
    QList<quint64> prints;
    for (qsizetype i : group) {
      const std::optional<quint64> fp = quickPrint(candidates.at(i).path);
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
      QList<QList<qsizetype>> clusters;
      for (qsizetype i : bucket) {
        auto it = std::find_if(clusters.begin(), clusters.end(), [&](const QList<qsizetype>& c) {
          return sameContent(candidates.at(c.first()).path, candidates.at(i).path);
        });
        if (it != clusters.end()) it->append(i);
        else clusters.append(QList<qsizetype>{i});
      }
      for (const QList<qsizetype>& cluster : std::as_const(clusters)) {
        if (cluster.size() < 2) continue;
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
    }
  }
}
