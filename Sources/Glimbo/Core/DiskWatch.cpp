#include "Core/DiskWatch.h"

#include <QDir>
#include <QFileInfo>

#include "Platform/FolderWatch.h"

DiskWatch::DiskWatch(int settleMs, int echoMs, QObject* parent)
    : QObject(parent), watcher_(new Platform::FolderWatch(this)), echoMs_(echoMs) {
  settleTimer_.setSingleShot(true);
  settleTimer_.setInterval(settleMs);
  connect(&settleTimer_, &QTimer::timeout, this, &DiskWatch::settle);
  connect(watcher_, &Platform::FolderWatch::changed, this, &DiskWatch::touched);
  connect(&Changes::shared(), &Changes::changed, this, [this](Changes::Kinds kinds, const QObject* source) {
    // What this watch announced is another program's change: what follows it is news too.
    if (source == this) return;
    for (const Changes::Kind kind : Changes::every)
      if (kinds & kind) announced_[kind].start();
    if ((kinds & Changes::trash) && trashFolders_) watch(trashFolders_(), Changes::trash);
  });
}

void DiskWatch::watchTrash(std::function<QStringList()> folders) {
  trashFolders_ = std::move(folders);
  watch(trashFolders_(), Changes::trash);
}

void DiskWatch::watch(const QStringList& folders, Changes::Kinds kinds) {
  for (const QString& f : folders) {
    const QString clean = QDir::cleanPath(f);
    if (clean.isEmpty() || !QFileInfo(clean).isDir()) continue;
    kinds_[clean] |= kinds;
    watcher_->add(clean);
  }
}

bool DiskWatch::watching(const QString& folder) const { return watcher_->watching(QDir::cleanPath(folder)); }

void DiskWatch::touched(const QString& folder, bool left) {
  pending_[folder] |= left;
  // A folder removed and made again is no longer watched by the system: watch it anew.
  if (!watcher_->watching(folder) && QFileInfo(folder).isDir()) watcher_->add(folder);
  settleTimer_.start();
}

void DiskWatch::settle() {
  Changes::Kinds seen;
  for (auto it = pending_.constBegin(); it != pending_.constEnd(); ++it) {
    const Changes::Kinds kinds = kinds_.value(it.key());
    // A Trash counts only what leaves it (emptied, put back): the system says so itself, so no
    // Trash is ever listed here, however many items it holds.
    seen |= it.value() ? kinds : kinds & ~Changes::Kinds(Changes::trash);
  }
  pending_.clear();
  Changes::Kinds out;
  for (const Changes::Kind kind : Changes::every) {
    if (!(seen & kind)) continue;
    const auto it = announced_.constFind(kind);
    if (it != announced_.constEnd() && it->isValid() && it->elapsed() < echoMs_) continue;
    out |= kind;
  }
  if (out) Changes::announce(out, this);
}
