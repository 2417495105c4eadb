#pragma once
// Changes to the entries of a few folders, as the system reports them: what was made or changed
// told apart from what left (removed, moved away), without ever listing a folder, so that a
// folder of a million entries costs no more than an empty one. Lives on the thread that made it.
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <memory>

class QSocketNotifier;

namespace Platform {

class FolderWatch : public QObject {
  Q_OBJECT
 public:
  explicit FolderWatch(QObject* parent = nullptr);
  ~FolderWatch() override;
  // Starts watching the folder `path` (a clean absolute path), unless it is watched already or
  // about to be. The system's watch is put in place off this thread: the kernel visits every
  // entry of the folder it holds in memory, which takes a while for a folder of a million.
  void add(const QString& path);
  // Whether the system watches the folder now.
  bool watching(const QString& path) const;

 Q_SIGNALS:
  // Entries of `path` changed since the last report; `left`: one of them was removed or moved
  // away, or the folder itself went (it is then no longer watched). When the system dropped
  // events, every folder is reported as if something left it.
  void changed(const QString& path, bool left);

 private:
  struct Queue;
  void read();
  void placed(const QString& path, int wd);

  std::shared_ptr<Queue> queue_;  // shared with the watches being put in place
  QSocketNotifier* notifier_ = nullptr;
  QHash<int, QString> folders_;  // by watch descriptor
  QSet<QString> adding_;
  QHash<int, bool> early_;  // events of a watch read before it was known here: whether something left
};

}  // namespace Platform
