#pragma once
// The mascot's shared state (the proud moment) and its moods; its drawing is in the kit.
#include <QObject>

class QTimer;

enum class ZibouMood { content, inquiet, endormi, fier };

// The mascot's shared state.
class ZibouState : public QObject {
  Q_OBJECT
 public:
  static ZibouState& shared();
  // A private instance for tests, with a shorter proud moment.
  explicit ZibouState(int proudMs, QObject* parent = nullptr);

  bool proud() const { return proud_; }
  // Proud for 8 seconds after the last celebration (a new one extends the moment). Main thread.
  void celebrate();
  int celebrations() const { return celebrations_; }
  // Ends the proud moment now (the screenshot runs, so no later picture depends on timing).
  void endCelebration();

  // The mood from the measures: proud wins; then worried when the score is below 70,
  // or memory or the startup volume is more than 90 % used; otherwise content.
  ZibouMood mood(int score, qint64 memoryUsed, qint64 memoryTotal, double diskRatio) const;
  static ZibouMood moodFor(bool proud, int score, qint64 memoryUsed, qint64 memoryTotal, double diskRatio);

 Q_SIGNALS:
  void changed();

 private:
  int proudMs_ = 8000;
  bool proud_ = false;
  int celebrations_ = 0;
  QTimer* work_ = nullptr;
};
