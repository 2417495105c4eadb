#pragma once
// Changes other programs make on disk, announced as the program's own are: a Trash emptied in
// the file manager, a login entry written by an application's installer. Each watched folder
// names the kind of data it holds; a burst of events is one announcement, and events that follow
// the program's own announcement of that kind (its own moves) are not announced again.
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include "Core/Changes.h"

class QFileSystemWatcher;

class DiskWatch : public QObject {
  Q_OBJECT
 public:
  // `settleMs`: the quiet that ends a burst; `echoMs`: how long after the program announced a
  // kind the events of its folders are taken for the echo of its own change.
  explicit DiskWatch(int settleMs = 400, int echoMs = 2000, QObject* parent = nullptr);
  // Watches `folders` (those that exist) for changes of `kinds`. A Trash's folder of items
  // counts only what leaves it (emptied, put back elsewhere): what the program moves there is
  // its own change, announced when it is done.
  void watch(const QStringList& folders, Changes::Kinds kinds);

 private:
  static QSet<QString> names(const QString& folder);
  void touched(const QString& folder);
  void settle();

  QFileSystemWatcher* watcher_;
  QHash<QString, Changes::Kinds> kinds_;     // by folder
  QHash<QString, QSet<QString>> trashNames_;  // what each Trash folder held when last looked at
  QSet<QString> pending_;
  QTimer settleTimer_;
  int echoMs_;
  QHash<int, QElapsedTimer> announced_;  // by kind bit: when the program last announced it
};
