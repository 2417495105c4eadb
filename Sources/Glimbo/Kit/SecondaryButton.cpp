/*
 * Draws one button in two forms, chosen each time by whether the title is empty: a text on a
 * rounded veil, or a lone symbol. Size, hit area, painting and spoken name all make that same
 * test, so they must change together. The header's titleChanged calls nameIcon again, which keeps
 * the spoken name right when the title changes.
 */
#include "Kit/SecondaryButton.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include "Core/I18n.h"
#include "Kit/BoutonFond.h"
#include "Kit/Theme.h"

SecondaryButton::SecondaryButton(const QString& title, std::optional<Symbol> icon, ButtonOptions options,
                                 std::function<void()> action, QWidget* parent)
    : PaintedButton(title, options, std::move(action), parent), icon_(std::move(icon)) {
  setFont(Theme::font(13, Theme::medium));
  nameIcon();
}

void SecondaryButton::nameIcon() {
  // A bare symbol says nothing to a screen reader: its help text, or what the symbol does.
  if (!text().isEmpty()) {
    // With no name set, Qt reads out the button's own text, so a name left from the icon form must
    // go.
    setAccessibleName(QString());
    return;
  }
  const QString symbol = shownSymbol().name();
  if (!toolTip().isEmpty()) setAccessibleName(toolTip());
  else if (symbol == QLatin1String("chevron.down")) setAccessibleName(L("Déplier"));
  else if (symbol == QLatin1String("chevron.up")) setAccessibleName(L("Replier"));
  else setAccessibleName(L("Plus d'options"));
}

Symbol SecondaryButton::shownSymbol() const {
  if (!text().isEmpty()) return {};
  return icon_ ? *icon_ : "ellipsis"_sym;
}

QSize SecondaryButton::sizeHint() const {
  if (text().isEmpty()) return {30, 30};
  const QFontMetricsF fm(font());
  // Twice the 14 points of side padding used when painting.
  return {qCeil(fm.horizontalAdvance(text()) + 28), 30};
}

bool SecondaryButton::hitButton(const QPoint& pos) const {
  if (text().isEmpty()) return rect().contains(pos);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 8, 8);
  // Tests the middle of the pixel. A click at (0, 0) becomes (0.5, 0.5), about 10.6 from the
  // corner's centre at (8, 8), so beyond the radius of 8 and not a hit.
  return shape.contains(QPointF(pos) + QPointF(0.5, 0.5));
}

void SecondaryButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setOpacity(isEnabled() ? 1.0 : 0.4);
  const QRectF r = rect();
  if (text().isEmpty()) {
    Symbols::draw(p, r, shownSymbol(), 13, hover() ? QColor(Qt::white) : Palette::textSoft);
    paintFocusRing(p, 8);
    return;
  }
  p.setPen(Qt::NoPen);
  p.setBrush(Theme::white(hover() ? 0.24 : 0.15));
  p.drawRoundedRect(r, 8, 8);
  BoutonFond::innerBorder(p, r, 8, 1, Theme::white(0.18));
  p.setPen(Qt::white);
  p.setFont(font());
  p.drawText(r.adjusted(14, 0, -14, 0), Qt::AlignCenter | Qt::TextSingleLine, text());
  paintFocusRing(p, 8);
}
