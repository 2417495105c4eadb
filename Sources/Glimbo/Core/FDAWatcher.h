#pragma once
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

// Whether the application has full disk access; while it has not, polls every 2 seconds until it
// does, then brings the application to the front. Main thread only.
class FDAWatcher : public QObject {
  Q_OBJECT
 public:
  static FDAWatcher& shared();
  // A watcher over another probe (tests); the shared one probes Disk::hasFullDiskAccess.
  explicit FDAWatcher(std::function<bool()> probe);

  bool granted() const { return granted_; }
  bool polling() const { return timer_ != nullptr; }
  void start();
  void poll();
  // Ends the polling (the welcome flow polls only while its access step shows).
  void stopPolling() { timer_.reset(); }

 Q_SIGNALS:
  void changed();

 private:
  std::function<bool()> probe_;
  bool granted_ = false;
  std::unique_ptr<QTimer> timer_;
};
