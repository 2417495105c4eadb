#include "Files/FileWalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <string>

#include "Core/ScanActivity.h"
#include "Files/Duplicates.h"
#include "Platform/FileContents.h"
#include "Platform/PathBytes.h"
#include "Platform/Walker.h"

namespace FileWalk {

namespace {

QDateTime fromTimespec(const timespec& t) {
  return QDateTime::fromMSecsSinceEpoch(qint64(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000);
}

QDateTime fromNanoseconds(qint64 ns) { return QDateTime::fromMSecsSinceEpoch(ns / 1'000'000); }

// Entries counted by one walking thread since it last reported, with a path to show.
struct Pending {
  qint64 count = 0;
  QByteArray path;
};
thread_local Pending pending;

// Paths in walk order (a folder's entries before the next sibling's): '/' sorts first.
bool walkOrder(const QString& a, const QString& b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const QChar x = a.at(i), y = b.at(i);
    if (x == y) continue;
    if (x == u'/') return true;
    if (y == u'/') return false;
    return x < y;
  }
  return a.size() < b.size();
}

struct Walk {
  const FilesPlaces& places;
  qint64 threshold;
  QDateTime cutoff;
  QString downloadsPrefix;
  QMutex lock;  // the walk runs on several threads; only files of 20 MB or more take it
  QHash<QString, BigFile> results;
  QStringList order;
  QList<Candidate> candidates;
  QSet<std::pair<quint64, quint64>> seen;

  void examine(const Platform::WalkEntry& e) {
    if (e.kind != Platform::WalkEntry::Kind::file) return;
    const qint64 allocated = e.allocated;
    if (allocated < smallest) return;
    // The name as the file system's bytes: the file listed is the file acted on.
    const QString path = Platform::decodePath(e.path);
    const qint64 reclaimable = e.links < 2 ? reclaimableSize(path, allocated) : 0;
    const bool inDownloads = path.startsWith(downloadsPrefix);
    const QDateTime used = fromTimespec(e.used);
    const bool old = inDownloads && used < cutoff;
    bool extracted = false;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("zip") || suffix == QLatin1String("rar") || suffix == QLatin1String("7z")) {
      const QString folder = path.left(path.size() - suffix.size() - 1);
      extracted = Platform::isFolder(Platform::encodePath(folder));
    }
    const Platform::FileIdentity identity{e.device, e.number, Platform::FileIdentity::Kind::file};
    QMutexLocker l(&lock);
    // Hard-linked files are one file under several names: removing one name frees nothing.
    if (e.links < 2) {
      const bool fresh = !seen.contains({e.device, e.number});
      seen.insert({e.device, e.number});
      if (fresh && reclaimable >= smallest) candidates.append(Candidate{path, reclaimable, e.size, identity});
    }
    if (allocated < threshold && !old && !extracted) return;
    if (!results.contains(path)) order.append(path);
    results.insert(path, BigFile{path, path, allocated, used, std::nullopt, std::nullopt, extracted, old, identity});
  }
};

}  // namespace

bool isPackage(const QString& name) {
  static const QSet<QString> extensions = {
      QStringLiteral("app"),          QStringLiteral("bundle"),       QStringLiteral("framework"),
      QStringLiteral("plugin"),       QStringLiteral("kext"),         QStringLiteral("photoslibrary"),
      QStringLiteral("musiclibrary"), QStringLiteral("fcpbundle"),    QStringLiteral("logicx"),
      QStringLiteral("imovielibrary"), QStringLiteral("rtfd"),        QStringLiteral("xcodeproj"),
      QStringLiteral("xcworkspace"),  QStringLiteral("pages"),        QStringLiteral("numbers"),
      QStringLiteral("key")};
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot <= 0) return false;
  return extensions.contains(name.mid(dot + 1).toLower());
}

qint64 reclaimableSize(const QString& path, qint64 allocated) {
  const std::optional<QList<Platform::Extent>> map = Platform::extents(Platform::encodePath(path));
  return map ? Platform::privateBytes(*map, allocated) : allocated;
}

std::optional<QDateTime> lastUsed(const QString& path) {
  const std::optional<qint64> t = Platform::accessTime(Platform::encodePath(path));
  if (!t) return std::nullopt;
  return fromNanoseconds(*t);
}

std::optional<QDateTime> creationDate(const QString& path) {
  const std::optional<qint64> t = Platform::creationTime(Platform::encodePath(path));
  if (!t) return std::nullopt;
  return fromNanoseconds(*t);
}

QList<BigFile> find(qint64 threshold) { return find(threshold, FilesPlaces::system()); }

Result walk(qint64 threshold, const FilesPlaces& places, const QDateTime& now) {
  const QString home = QDir::cleanPath(places.home);
  Walk w{places, threshold, now.addSecs(-oldAfterSeconds), QDir::cleanPath(places.downloads) + u'/', {}, {}, {}, {}, {}};
  // Hidden entries are left out everywhere, "Library" at the top, and below the top the
  // dependency folders and package contents; never through a link, never onto another mount.
  auto hidden = [](const Platform::WalkEntry& e) { return e.name.startsWith('.') || (e.depth == 1 && e.name == "Library"); };
  Platform::WalkOptions o;
  o.threads = Platform::walkThreads();
  // Progress counts what is enumerated below the top, as the walk reaches it; each thread
  // reports its count once per folder.
  o.visit = [&](const Platform::WalkEntry& e) {
    if (hidden(e)) return;
    if (e.depth > 1 && (pending.count++ & 7) == 0) pending.path = e.path;
    w.examine(e);
  };
  o.folderDone = [] {
    ScanActivity::shared().recordMany(pending.count, [] { return Platform::decodePath(pending.path); });
    pending = {};
  };
  o.enter = [&](const Platform::WalkEntry& e) {
    if (hidden(e)) return false;
    if (e.depth == 1) return true;
    return e.name != "node_modules" && !isPackage(Platform::decodePath(e.name));
  };
  Platform::walk(Platform::encodePath(home), o);
  // Folders were shared out among threads: the walk's order is made again from the paths.
  std::sort(w.order.begin(), w.order.end(), walkOrder);
  std::sort(w.candidates.begin(), w.candidates.end(),
            [](const Candidate& a, const Candidate& b) { return walkOrder(a.path, b.path); });
  return Result{std::move(w.results), std::move(w.order), std::move(w.candidates)};
}

QList<BigFile> find(qint64 threshold, const FilesPlaces& places, const QDateTime& now) {
  Result w = walk(threshold, places, now);
  Duplicates::duplicatePass(w.candidates, places, w.results, w.order);
  QList<BigFile> out;
  out.reserve(w.order.size());
  for (const QString& p : std::as_const(w.order)) out.append(w.results.value(p));
  std::stable_sort(out.begin(), out.end(), [](const BigFile& a, const BigFile& b) { return a.size > b.size; });
  if (out.size() > maxRecords) out.resize(maxRecords);
  return out;
}

}  // namespace FileWalk
