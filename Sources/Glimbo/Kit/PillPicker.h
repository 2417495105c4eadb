#pragma once
// The kit's segmented picker.
#include <QList>
#include <QPair>
#include <QVariant>
#include <QWidget>

// A pill-shaped segmented picker over (value, label) pairs. Values are compared with QVariant
// equality; a selection equal to no value shows no pill selected, equal values select together.
// Pressing a pill emits `picked` with its value (even when already selected) and then moves the
// selection to it, emitting `selectionChanged` when it changed. With the keyboard, Left and Right
// pick the neighbouring pill the same way.
class PillPicker : public QWidget {
  Q_OBJECT
 public:
  using Option = QPair<QVariant, QString>;
  PillPicker(const QList<Option>& options, const QVariant& selection, QWidget* parent = nullptr);
  void setSelection(const QVariant& value);
  QVariant selection() const { return selection_; }
  void setOptions(const QList<Option>& options);
  const QList<Option>& options() const { return options_; }
  // Whether the pill at `index` shows selected.
  bool isSelected(int index) const;
  // The hit area of the pill at `index`, in widget coordinates.
  QRectF pillRect(int index) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 Q_SIGNALS:
  void picked(const QVariant& value);
  void selectionChanged(const QVariant& value);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(class QMouseEvent*) override;
  void mouseReleaseEvent(class QMouseEvent*) override;
  void keyPressEvent(class QKeyEvent*) override;
  void focusInEvent(QFocusEvent*) override;

 private:
  int pillAt(const QPointF& pos) const;
  void pick(int index);
  void updateAccessible();
  QList<qreal> pillWidths() const;
  QList<Option> options_;
  QVariant selection_;
  QVariant previous_;
  qreal fade_ = 1;  // 0 → 1 while the selection moves from `previous_` to `selection_`
  int pressed_ = -1;
};
