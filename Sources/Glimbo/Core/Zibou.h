#pragma once
#include <QObject>

enum class ZibouMood { content, inquiet, endormi, fier };

// The mascot's shared state.
class ZibouState : public QObject {
  Q_OBJECT
 public:
  static ZibouState& shared();
  bool proud() const { return proud_; }
  // Proud for 8 seconds after a removal.
  void celebrate();
  int celebrations() const { return celebrations_; }
 Q_SIGNALS:
  void changed();
 private:
  ZibouState() = default;
  bool proud_ = false;
  int celebrations_ = 0;
  quint64 generation_ = 0;
};
