#pragma once
// Check boxes and pill controls of the interface kit.
#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPair>
#include <QVariant>
#include <QWidget>
#include <functional>

// A read-only check mark box: a 16-point rounded square centred in a 30-point frame.
class CaseVue : public QWidget {
  Q_OBJECT
 public:
  CaseVue(bool on, const QColor& tint, QWidget* parent = nullptr);
  void setOn(bool on);
  bool isOn() const { return on_; }
  void setTint(const QColor& tint);
  QSize sizeHint() const override { return {30, 30}; }
  // Paints the box centred in `frame` (used by the check box too).
  static void paint(class QPainter& p, const QRectF& frame, bool on, const QColor& tint);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  bool on_;
  QColor tint_;
};

// A check box: pressing flips the value and emits `toggled`; the caller owns the value and may
// set it at any time with setOn (which emits nothing).
class Checkbox : public QAbstractButton {
  Q_OBJECT
 public:
  Checkbox(bool on, const QColor& tint, QWidget* parent = nullptr);
  void setOn(bool on);
  bool isOn() const { return isChecked(); }
  void setTint(const QColor& tint);
  // "Coché" or "Décoché", in the interface language.
  QString accessibilityValue() const;
  QSize sizeHint() const override { return {30, 30}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void focusInEvent(QFocusEvent*) override;

 private:
  void updateAccessible();
  QColor tint_;
};

// A pill-shaped segmented picker over (value, label) pairs. Values are compared with QVariant
// equality; a selection equal to no value shows no pill selected, equal values select together.
// Pressing a pill emits `picked` with its value (even when already selected) and then moves the
// selection to it, emitting `selectionChanged` when it changed. With the keyboard, Left and Right
// pick the neighbouring pill the same way.
class PillPicker : public QWidget {
  Q_OBJECT
 public:
  using Option = QPair<QVariant, QString>;
  PillPicker(const QList<Option>& options, const QVariant& selection, const QColor& tint = {},
             QWidget* parent = nullptr);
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

// A pill-shaped switch. Pressing emits `clicked` (and runs the action); the caller decides the new
// state and sets it with setOn, which slides the knob with a spring.
class PillToggle : public QAbstractButton {
  Q_OBJECT
 public:
  PillToggle(bool on, const QColor& tint, std::function<void()> action = {}, QWidget* parent = nullptr);
  void setOn(bool on);
  bool isOn() const { return on_; }
  void setTint(const QColor& tint);
  // "Activé" or "Désactivé", in the interface language.
  QString accessibilityValue() const;
  // 0 with the knob at the leading end, 1 at the trailing end; moves with the spring.
  qreal knob() const { return knob_; }
  QSize sizeHint() const override { return {36, 30}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void focusInEvent(QFocusEvent*) override;

 private:
  void updateAccessible();
  bool on_;
  QColor tint_;
  qreal knob_;
};
