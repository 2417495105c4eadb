#pragma once
// Buttons of the interface kit. Each paints its whole look itself; `clicked` (or the action given
// at construction) fires on press unless the button is disabled.
#include <QAbstractButton>
#include <QRectF>
#include <functional>
#include <optional>

#include "Kit/Symbols.h"

class QPainter;
class QGraphicsDropShadowEffect;
class QFocusEvent;

// The ring that shows which control the keyboard is on. It shows when focus came by Tab, Shift+Tab,
// a shortcut or the program (a sheet's default button), never after a click, and is drawn inside
// the control so nothing moves.
namespace KeyFocus {
// Records, from a focus-in event, whether the keyboard brought the focus.
void note(QWidget* w, const QFocusEvent* e);
// Whether `w` has focus that the keyboard brought.
bool shown(const QWidget* w);
// Paints the accent ring along `r` when shown(w).
void paintRing(QPainter& p, const QWidget* w, const QRectF& r, qreal radius);
}  // namespace KeyFocus

// The background of buttons: a rounded pink gradient with a soft border and shadow (`plein`), or
// a flat white veil; `survol` lightens the filled form while the pointer is over it.
namespace BoutonFond {
inline constexpr qreal radius = 9;
// Paints the fill, border and hover veil in `r` (the shadow is the widget's effect, see below).
void paint(QPainter& p, const QRectF& r, bool plein, bool survol);
// Shows or hides the filled form's shadow on the widget carrying the background.
void applyShadow(QWidget* w, bool plein);
}  // namespace BoutonFond

// How a kit button starts.
struct ButtonOptions {
  bool disabled = false;
};

// The filled call-to-action: its title on the pink fill.
class PrimaryButton : public QAbstractButton {
  Q_OBJECT
 public:
  PrimaryButton(const QString& title, ButtonOptions options = {}, std::function<void()> action = {},
                QWidget* parent = nullptr);
  void setTitle(const QString& title);
  QString title() const { return text(); }
  bool hover() const { return hover_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void hideEvent(QHideEvent*) override;
  void changeEvent(QEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  void setHover(bool on);
  bool hover_ = false;
};

// The outline button: a text button on a light veil, or, with an empty title, a bare symbol
// ("ellipsis" when no icon is given) in a 30-point square.
class SecondaryButton : public QAbstractButton {
  Q_OBJECT
 public:
  SecondaryButton(const QString& title, std::optional<Symbol> icon = std::nullopt, bool disabled = false,
                  std::function<void()> action = {}, QWidget* parent = nullptr);
  void setTitle(const QString& title);
  QString title() const { return text(); }
  // The symbol an icon button draws (empty for a text button).
  Symbol shownSymbol() const;
  bool hover() const { return hover_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void hideEvent(QHideEvent*) override;
  void changeEvent(QEvent*) override;
  bool hitButton(const QPoint& pos) const override;
  void focusInEvent(QFocusEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  void setHover(bool on);
  void nameIcon();
  std::optional<Symbol> icon_;
  bool hover_ = false;
};
