#include "Core/DiskWatch.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

DiskWatch::DiskWatch(int settleMs, int echoMs, QObject* parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)), echoMs_(echoMs) {
  settleTimer_.setSingleShot(true);
  settleTimer_.setInterval(settleMs);
  connect(&settleTimer_, &QTimer::timeout, this, &DiskWatch::settle);
  connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &DiskWatch::touched);
  connect(&Changes::shared(), &Changes::changed, this, [this](Changes::Kinds kinds) {
    for (int bit = 1; bit <= int(Changes::cleaningScan); bit <<= 1)
      if (kinds & Changes::Kind(bit)) announced_[bit].start();
  });
}

QSet<QString> DiskWatch::names(const QString& folder) {
  const QStringList list = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  return QSet<QString>(list.begin(), list.end());
}

void DiskWatch::watch(const QStringList& folders, Changes::Kinds kinds) {
  for (const QString& f : folders) {
    const QString clean = QDir::cleanPath(f);
    if (clean.isEmpty() || !QFileInfo(clean).isDir()) continue;
    kinds_[clean] |= kinds;
    if (kinds & Changes::trash) trashNames_.insert(clean, names(clean));
    if (!watcher_->directories().contains(clean)) watcher_->addPath(clean);
  }
}

void DiskWatch::touched(const QString& folder) {
  const QString clean = QDir::cleanPath(folder);
  pending_.insert(clean);
  // A folder removed and made again is no longer watched by the system: watch it anew.
  if (!watcher_->directories().contains(clean) && QFileInfo(clean).isDir()) watcher_->addPath(clean);
  settleTimer_.start();
}

void DiskWatch::settle() {
  Changes::Kinds seen;
  for (const QString& folder : std::as_const(pending_)) {
    Changes::Kinds kinds = kinds_.value(folder);
    if (kinds & Changes::trash) {
      const QSet<QString> now = names(folder);
      const QSet<QString> before = trashNames_.value(folder);
      trashNames_.insert(folder, now);
      if (!(before - now).isEmpty()) seen |= kinds;
      else seen |= kinds & ~Changes::Kinds(Changes::trash);
    } else {
      seen |= kinds;
    }
  }
  pending_.clear();
  Changes::Kinds out;
  for (int bit = 1; bit <= int(Changes::cleaningScan); bit <<= 1) {
    if (!(seen & Changes::Kind(bit))) continue;
    const auto it = announced_.constFind(bit);
    if (it != announced_.constEnd() && it->isValid() && it->elapsed() < echoMs_) continue;
    out |= Changes::Kind(bit);
  }
  if (out) Changes::announce(out);
}
