/*
 * Implements the kit's filled and outlined push buttons, with the fill, shadow and focus ring they
 * draw. Each constructor hands its action to wire, which connects it to clicked, so mouse, Space
 * and Return all reach it the same way. Enter, leave, hide and enabled changes feed a hover flag
 * that paintEvent reads. A focus-in event goes through KeyFocus::note, which stores its answer in
 * a property of the widget; paintRing reads it back at the end of each painting.
 */
#include "Kit/KitButtons.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "Core/I18n.h"
#include "Kit/KitKeys.h"
#include "Kit/Theme.h"

namespace {

QPainterPath rounded(const QRectF& r, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  return path;
}

// An inner border: a stroke of `width` drawn inside the shape's edge.
void innerBorder(QPainter& p, const QRectF& r, qreal radius, qreal width, const QBrush& brush) {
  // A pen is centred on its path, so the path moves in by half the width: a 1-wide border runs 0.5
  // inside the edge, and a corner of 8 becomes 7.5 to stay parallel to it.
  const qreal h = width / 2;
  QPen pen(brush, width);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(r.adjusted(h, h, -h, -h), qMax<qreal>(0, radius - h), qMax<qreal>(0, radius - h));
}

void focusRing(QPainter& p, const QWidget* w, qreal radius) { KeyFocus::paintRing(p, w, QRectF(w->rect()), radius); }

// Return and Enter press a focused button as Space does.
bool pressOnReturn(QAbstractButton* b, const QKeyEvent* e) {
  // Auto-repeat is refused so that holding the key does not run the action again and again. On
  // false the callers pass the key to QAbstractButton, which handles Space.
  if ((e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter) || e->isAutoRepeat() || !b->isEnabled()) return false;
  b->click();
  return true;
}

void wire(QAbstractButton* b, std::function<void()> action) {
  b->setCursor(Qt::PointingHandCursor);
  // Tab reaches the button, but a click leaves the focus where it was.
  b->setFocusPolicy(Qt::TabFocus);
  KeyFocus::install();
  KeyFocus::paintsOwnRing(b);
  b->setAttribute(Qt::WA_Hover);
  // An empty function is not connected, since calling it would throw. With the button as context,
  // the connection ends when the button does.
  if (action) QObject::connect(b, &QAbstractButton::clicked, b, [action = std::move(action)] { action(); });
}

}  // namespace

namespace KeyFocus {

// The answer is kept on the widget because the reason exists only in the event, while painting
// happens later and repeatedly.
void note(QWidget* w, const QFocusEvent* e) {
  switch (e->reason()) {
    case Qt::MouseFocusReason:
      w->setProperty("keyFocus", false);
      break;
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
      w->setProperty("keyFocus", true);
      break;
    default:  // the window coming back to the front keeps how the focus had come
      break;
  }
}

// A widget that was never noted has no such property; the invalid variant reads as false, so no
// ring shows.
bool shown(const QWidget* w) { return w->hasFocus() && w->property("keyFocus").toBool(); }

void paintRing(QPainter& p, const QWidget* w, const QRectF& r, qreal radius) {
  if (!shown(w)) return;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  // The caller's painter may be dimmed; the ring is drawn at full strength, and restore() brings
  // the caller's opacity back.
  p.setOpacity(1);
  p.setPen(QPen(Palette::accent, 2));
  p.setBrush(Qt::NoBrush);
  // Inset by half the pen, the 2-wide ring covers 0 to 2 from the edge. The hairline, inset by
  // 2.5, covers 2 to 3, so the two touch without overlapping. For a radius of 8 their corners are
  // 7 and 5.5.
  p.drawRoundedRect(r.adjusted(1, 1, -1, -1), qMax<qreal>(0, radius - 1), qMax<qreal>(0, radius - 1));
  // A dark hairline inside keeps the ring apart from a fill of nearly its colour.
  p.setPen(QPen(Theme::black(0.45), 1));
  p.drawRoundedRect(r.adjusted(2.5, 2.5, -2.5, -2.5), qMax<qreal>(0, radius - 2.5), qMax<qreal>(0, radius - 2.5));
  p.restore();
}

}  // namespace KeyFocus

namespace BoutonFond {

// `plein` chooses the raspberry fill with its light edge, else a faint white veil. `survol` counts
// only with the full fill, and its veil comes last so that it lightens the edge too.
void paint(QPainter& p, const QRectF& r, bool plein, bool survol) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = rounded(r, radius);
  if (plein) {
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor(242, 92, 130));
    fill.setColorAt(1, Palette::framboise);
    p.fillPath(shape, fill);
    QLinearGradient edge(r.topLeft(), r.bottomLeft());
    edge.setColorAt(0, Theme::white(0.35));
    edge.setColorAt(1, Theme::white(0.05));
    innerBorder(p, r, radius, 1, edge);
    if (survol) p.fillPath(shape, Theme::white(0.10));
  } else {
    p.fillPath(shape, Theme::white(0.10));
  }
  p.restore();
}

void applyShadow(QWidget* w, bool plein) {
  // Null when the widget has no effect or one of another kind; with `plein` set, setGraphicsEffect
  // then deletes that other effect and takes ownership of the new one.
  auto* effect = qobject_cast<QGraphicsDropShadowEffect*>(w->graphicsEffect());
  if (!plein) {
    // Switched off rather than removed, so that enabling the button again reuses it.
    if (effect) effect->setEnabled(false);
    return;
  }
  if (!effect) {
    effect = new QGraphicsDropShadowEffect(w);
    QColor c = Palette::framboise;
    c.setAlphaF(0.35f);
    effect->setColor(c);
    // A blur of radius 6 spreads over about twice that in the effect's terms.
    effect->setBlurRadius(12);
    effect->setOffset(0, 2);
    w->setGraphicsEffect(effect);
  }
  effect->setEnabled(true);
}

}  // namespace BoutonFond

// ---------------------------------------------------------------------------------------------

PrimaryButton::PrimaryButton(const QString& title, ButtonOptions options, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent) {
  setText(title);
  setFont(Theme::font(14, Theme::semibold));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  wire(this, std::move(action));
  setEnabled(!options.disabled);
  // Enabling a button that is already enabled sends no change event, so the first shadow is put on
  // here.
  BoutonFond::applyShadow(this, !options.disabled);
}

void PrimaryButton::setTitle(const QString& title) {
  setText(title);
  updateGeometry();
  update();
}

QSize PrimaryButton::sizeHint() const {
  const QFontMetricsF fm(font());
  // 18 on each side, as paintEvent leaves: a title 61.3 wide gives 97.3, rounded up to 98.
  return {qCeil(fm.horizontalAdvance(text()) + 36), 32};
}

void PrimaryButton::setHover(bool on) {
  if (hover_ == on) return;
  hover_ = on;
  update();
}

void PrimaryButton::enterEvent(QEnterEvent* e) {
  setHover(isEnabled());
  QAbstractButton::enterEvent(e);
}

void PrimaryButton::leaveEvent(QEvent* e) {
  setHover(false);
  QAbstractButton::leaveEvent(e);
}

void PrimaryButton::hideEvent(QHideEvent* e) {
  // Cleared here too, so that a button hidden under the pointer does not come back lit.
  setHover(false);
  QAbstractButton::hideEvent(e);
}

void PrimaryButton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange) {
    // The pointer may already be over the button when its state changes, with no enter event to
    // come, so the flag is worked out afresh.
    if (!isEnabled()) setHover(false);
    else setHover(underMouse());
    BoutonFond::applyShadow(this, isEnabled());
  } else if (e->type() == QEvent::FontChange) {
    // The width is measured from the font, so the layout must ask again.
    updateGeometry();
  }
  QAbstractButton::changeEvent(e);
}

void PrimaryButton::focusInEvent(QFocusEvent* e) {
  KeyFocus::note(this, e);
  QAbstractButton::focusInEvent(e);
}

void PrimaryButton::keyPressEvent(QKeyEvent* e) {
  if (!pressOnReturn(this, e)) QAbstractButton::keyPressEvent(e);
}

void PrimaryButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const bool enabled = isEnabled();
  BoutonFond::paint(p, rect(), enabled, hover_ && enabled);
  p.setPen(enabled ? QColor(Qt::white) : Theme::white(0.45));
  p.setFont(font());
  p.drawText(QRectF(rect()).adjusted(18, 0, -18, 0), Qt::AlignCenter | Qt::TextSingleLine, text());
  // Last, so that the fill and the label cannot cover the ring.
  focusRing(p, this, BoutonFond::radius);
}

// ---------------------------------------------------------------------------------------------

SecondaryButton::SecondaryButton(const QString& title, std::optional<Symbol> icon, bool disabled,
                                 std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(icon)) {
  setText(title);
  setFont(Theme::font(13, Theme::medium));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  wire(this, std::move(action));
  setEnabled(!disabled);
  // Needs the title and the symbol, so it comes after both are set.
  nameIcon();
}

void SecondaryButton::setTitle(const QString& title) {
  setText(title);
  nameIcon();
  updateGeometry();
  update();
}

void SecondaryButton::nameIcon() {
  // A bare symbol says nothing to a screen reader: its help text, or what the symbol does.
  if (!text().isEmpty()) {
    // With no name of its own, the button is announced by its title.
    setAccessibleName(QString());
    return;
  }
  const QString symbol = shownSymbol().name();
  if (!toolTip().isEmpty()) setAccessibleName(toolTip());
  else if (symbol == QLatin1String("chevron.down")) setAccessibleName(L("Déplier"));
  else if (symbol == QLatin1String("chevron.up")) setAccessibleName(L("Replier"));
  else setAccessibleName(L("Plus d'options"));
}

// A title wins over the symbol, which is then not drawn; with neither, an ellipsis stands in.
Symbol SecondaryButton::shownSymbol() const {
  if (!text().isEmpty()) return {};
  return icon_ ? *icon_ : "ellipsis"_sym;
}

QSize SecondaryButton::sizeHint() const {
  // The bare symbol gets a fixed square; a title gets 14 on each side, so 50.2 wide gives 78.2,
  // rounded up to 79.
  if (text().isEmpty()) return {30, 30};
  const QFontMetricsF fm(font());
  return {qCeil(fm.horizontalAdvance(text()) + 28), 30};
}

bool SecondaryButton::hitButton(const QPoint& pos) const {
  // No rounded shape is drawn around a bare symbol, so its whole square takes the click.
  if (text().isEmpty()) return rect().contains(pos);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 8, 8);
  // Tests the pixel's centre: the corner pixel 0,0 becomes 0.5,0.5, about 10.6 from the curve's
  // centre at 8,8, so beyond the radius of 8 and not a hit.
  return shape.contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void SecondaryButton::setHover(bool on) {
  if (hover_ == on) return;
  hover_ = on;
  update();
}

void SecondaryButton::enterEvent(QEnterEvent* e) {
  setHover(isEnabled());
  QAbstractButton::enterEvent(e);
}

void SecondaryButton::leaveEvent(QEvent* e) {
  setHover(false);
  QAbstractButton::leaveEvent(e);
}

void SecondaryButton::hideEvent(QHideEvent* e) {
  setHover(false);
  QAbstractButton::hideEvent(e);
}

void SecondaryButton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange) setHover(isEnabled() && underMouse());
  else if (e->type() == QEvent::FontChange) updateGeometry();
  QAbstractButton::changeEvent(e);
}

void SecondaryButton::focusInEvent(QFocusEvent* e) {
  KeyFocus::note(this, e);
  QAbstractButton::focusInEvent(e);
}

void SecondaryButton::keyPressEvent(QKeyEvent* e) {
  if (!pressOnReturn(this, e)) QAbstractButton::keyPressEvent(e);
}

void SecondaryButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  // Set once for everything below, so a disabled button's fill, border and label fade together.
  p.setOpacity(isEnabled() ? 1.0 : 0.4);
  const QRectF r = rect();
  if (text().isEmpty()) {
    // With no fill to brighten, hovering shows in the symbol's colour alone.
    Symbols::draw(p, r, shownSymbol(), 13, hover_ ? QColor(Qt::white) : Palette::textSoft);
    focusRing(p, this, 8);
    return;
  }
  p.setPen(Qt::NoPen);
  p.setBrush(Theme::white(hover_ ? 0.24 : 0.15));
  p.drawRoundedRect(r, 8, 8);
  innerBorder(p, r, 8, 1, Theme::white(0.18));
  p.setPen(Qt::white);
  p.setFont(font());
  p.drawText(r.adjusted(14, 0, -14, 0), Qt::AlignCenter | Qt::TextSingleLine, text());
  focusRing(p, this, 8);
}
