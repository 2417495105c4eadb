#pragma once
// Changes to the entries of a few folders, as the system reports them: what was made or changed
// told apart from what left (removed, moved away), without ever listing a folder, so that a
// folder of a million entries costs no more than an empty one. Lives on the thread that made it.
#include <QHash>
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace Platform {

class FolderWatch : public QObject {
  Q_OBJECT
 public:
  explicit FolderWatch(QObject* parent = nullptr);
  ~FolderWatch() override;
  // Watches the folder `path` (a clean absolute path); false when it cannot be watched.
  bool add(const QString& path);
  bool watching(const QString& path) const;

 Q_SIGNALS:
  // Entries of `path` changed since the last report; `left`: one of them was removed or moved
  // away, or the folder itself went (it is then no longer watched). When the system dropped
  // events, every folder is reported as if something left it.
  void changed(const QString& path, bool left);

 private:
  void read();

  int fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
  QHash<int, QString> folders_;  // by watch descriptor
};

}  // namespace Platform
