#pragma once
// Changes other programs make on disk, announced as the program's own are: a Trash emptied in
// the file manager, a login entry written by an application's installer. Each watched folder
// names the kind of data it holds; a burst of events is one announcement, and events that follow
// the program's own announcement of that kind (its own moves) are not announced again.
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

#include "Core/Changes.h"

namespace Platform {
class FolderWatch;
}

class DiskWatch : public QObject {
  Q_OBJECT
 public:
  // `settleMs`: the quiet that ends a burst; `echoMs`: how long after the program announced a
  // kind the events of its folders are taken for the echo of its own change.
  explicit DiskWatch(int settleMs = 400, int echoMs = 2000, QObject* parent = nullptr);
  // Watches `folders` (those that exist) for changes of `kinds`. A Trash's folder of items
  // counts only what leaves it (emptied, put back elsewhere): what the program moves there is
  // its own change, announced when it is done. No folder is listed, at the start or after.
  void watch(const QStringList& folders, Changes::Kinds kinds);
  // Watches the Trash folders `folders()` gives for what leaves them, now and again after each
  // move of the program's own to a Trash: the first move there may have made the folder.
  void watchTrash(std::function<QStringList()> folders);
  // Whether the system watches `folder` now: a folder asked for is watched a moment later (on a
  // folder of many entries, the system takes a while to begin).
  bool watching(const QString& folder) const;

 private:
  void touched(const QString& folder, bool left);
  void settle();

  Platform::FolderWatch* watcher_;
  QHash<QString, Changes::Kinds> kinds_;  // by folder
  QHash<QString, bool> pending_;          // folders changed in this burst: whether something left
  QTimer settleTimer_;
  int echoMs_;
  QHash<int, QElapsedTimer> announced_;  // by kind: when the program last announced it
  std::function<QStringList()> trashFolders_;
};
