#pragma once
// A still drawing of the system settings' full-disk-access page, with the program's own row
// highlighted and switched on, so the user knows what to look for. Fixed colours only.
#include <QColor>
#include <QWidget>

class SettingsMockup : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsMockup(const QColor& ink, QWidget* parent = nullptr);
  static constexpr int fixedHeight = 188;
  static constexpr int sideWidth = 210;  // at least; wider when a title needs it
  QSize sizeHint() const override { return {560, fixedHeight}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor ink_;
};
