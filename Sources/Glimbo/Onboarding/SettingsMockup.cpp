/*
 * Paints a fixed-height picture in one pass: the side bar, then the content pane, then an outline
 * over both. A running y goes down each column and must end inside the fixed height, so a taller
 * or an extra row means adjusting the others. The helpers change the painter's pen, brush and font
 * without restoring them; each step sets what it needs or counts on what the helper before it
 * left.
 */
#include "Onboarding/SettingsMockup.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "Core/I18n.h"
#include "Kit/Kit.h"
#include "Kit/ZibouView.h"

namespace {
// Multiplies the colour's own alpha rather than replacing it: alpha 0.5 at opacity 0.10 gives
// 0.05.
QColor at(const QColor& c, qreal opacity) {
  QColor o = c;
  o.setAlphaF(float(c.alphaF() * opacity));
  return o;
}

// Leaves the painter without a pen, which toggle() relies on for its knob.
void roundRect(QPainter& p, const QRectF& r, qreal radius, const QColor& fill) {
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(r, radius, radius);
}

QFont textFont(qreal size, QFont::Weight weight) { return Theme::font(size, weight); }

void badge(QPainter& p, const QPointF& topLeft, int n) {
  const QRectF r(topLeft, QSizeF(18, 18));
  p.setPen(Qt::NoPen);
  p.setBrush(Palette::framboise);
  p.drawEllipse(r);
  p.setPen(Qt::white);
  p.setFont(textFont(13, Theme::semibold));
  p.drawText(r, Qt::AlignCenter, QString::number(n));
}

// One side-bar row inside `r` (its full width); returns nothing, draws everything.
void side(QPainter& p, const QRectF& r, const QColor& ink, const Symbol& symbol, const QString& title, bool selected) {
  if (selected) roundRect(p, r, 7, Palette::sakura);
  const QRectF tile(r.left() + 6, r.center().y() - 9, 18, 18);
  roundRect(p, tile, 5, selected ? Palette::framboise : at(ink, 0.10));
  Symbols::draw(p, tile, symbol, 13, selected ? QColor(Qt::white) : at(ink, 0.60));
  p.setFont(textFont(13, selected ? Theme::semibold : Theme::regular));
  p.setPen(selected ? ink : at(ink, 0.70));
  // The selected row keeps room for its badge at the right end.
  const qreal end = r.right() - (selected ? 12 : 6);
  // What is left between tile and end: in a selected row 224 wide the tile ends at 24, so the text
  // gets 224 - 12 - 24 - 7 = 181. A longer title is cut with an ellipsis.
  const QRectF text(tile.right() + 7, r.top(), end - tile.right() - 7, r.height());
  p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
             QFontMetricsF(p.font()).elidedText(title, Qt::ElideRight, text.width()));
}

void toggle(QPainter& p, const QPointF& topLeft, bool on, const QColor& ink) {
  const QRectF capsule(topLeft, QSizeF(30, 18));
  roundRect(p, capsule, 9, on ? Palette::matcha : at(ink, 0.15));
  // The knob keeps 2 points from the capsule's edge: 16 back from the right end when on, 2 in from
  // the left when off.
  const QRectF knob(on ? capsule.right() - 16 : capsule.left() + 2, capsule.top() + 2, 14, 14);
  p.setBrush(Qt::white);
  p.drawEllipse(knob);
}

// One application row; `icon` draws the icon into its 22-point frame.
template <typename Icon>
void appRow(QPainter& p, const QRectF& r, const QColor& ink, Icon icon, const QString& name, bool on, bool highlight) {
  if (highlight) {
    roundRect(p, r, 8, at(Palette::roseTendre, 0.60));
    p.setPen(QPen(Palette::framboise, 1.5));
    p.setBrush(Qt::NoBrush);
    // Inset by half the 1.5 pen so the stroke stays inside the row, with the radius reduced by as
    // much, from 8 to 7.25.
    p.drawRoundedRect(r.adjusted(0.75, 0.75, -0.75, -0.75), 7.25, 7.25);
  }
  const QRectF iconFrame(r.left() + 8, r.center().y() - 11, 22, 22);
  icon(iconFrame);
  p.setFont(textFont(13, highlight ? Theme::semibold : Theme::regular));
  p.setPen(ink);
  // The icon side takes 8 + 22 + 8 = 38 and the toggle side 30 + 8 = 38, so subtracting 90 leaves
  // 14 between name and toggle.
  p.drawText(QRectF(iconFrame.right() + 8, r.top(), r.width() - 90, r.height()), Qt::AlignVCenter | Qt::AlignLeft, name);
  toggle(p, QPointF(r.right() - 8 - 30, r.center().y() - 9), on, ink);
}

void symbolTile(QPainter& p, const QRectF& frame, const Symbol& symbol, const QColor& tile) {
  const QRectF r(frame.center().x() - 10, frame.center().y() - 10, 20, 20);
  roundRect(p, r, 5, tile);
  Symbols::draw(p, r, symbol, 13, Qt::white);
}
}  // namespace

SettingsMockup::SettingsMockup(const QColor& ink, QWidget* parent) : QWidget(parent), ink_(ink) {
  setObjectName(QStringLiteral("settingsMockup"));
  setFixedHeight(fixedHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The picture has no child widgets, so this name is what a screen reader has to go by.
  setAccessibleName(L("Réglages Système, Confidentialité et sécurité, Accès complet au disque, interrupteur de Glimbo"));
}

void SettingsMockup::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  const QRectF whole(0, 0, width(), fixedHeight);
  QPainterPath clip;
  clip.addRoundedRect(whole, 12, 12);
  // Bar and pane are filled as plain rectangles; the clip gives them the rounded corners.
  p.setClipPath(clip);

  struct Row {
    Symbol symbol;
    QString title;
    bool selected;
  };
  const Row rows[] = {
      {"wifi"_sym, L("Wi-Fi"), false},
      {"gearshape.fill"_sym, L("Général"), false},
      {"bell.fill"_sym, L("Notifications"), false},
      {"hand.raised.fill"_sym, L("Confidentialité et sécurité"), true},
      {"lock.fill"_sym, L("Touch ID et mot de passe"), false},
  };
  // Side bar, wide enough for its longest title in either language: margins, tile, gap, badge.
  qreal widest = 0;
  for (const Row& r : rows)
    widest = std::max(widest, QFontMetricsF(textFont(13, r.selected ? Theme::semibold : Theme::regular)).horizontalAdvance(r.title));
  // Undoes the sums in side(), plus 1 for rounding: a widest title of 180 gives a bar of 248, a
  // row of 224 and a text width of 181. In a widget 560 wide the result lies between 210 and 280.
  const qreal barWidth = std::clamp(std::ceil(widest) + 12 + 6 + 18 + 7 + 12 + 12 + 1, qreal(sideWidth), width() * 0.5);
  const QRectF bar(0, 0, barWidth, fixedHeight);
  p.fillRect(bar, Palette::roseTendre);
  qreal y = 12;
  p.setPen(Qt::NoPen);
  p.setBrush(at(ink_, 0.18));
  for (int i = 0; i < 3; ++i) p.drawEllipse(QRectF(12 + i * 13, y, 8, 8));
  y += 8 + 8 + 4;
  const qreal rowH = 26;
  // Five rows of 26 with gaps of 4 start at 32 and end at 178, inside the height of 188.
  for (const Row& r : rows) {
    const QRectF rr(12, y, barWidth - 24, rowH);
    side(p, rr, ink_, r.symbol, r.title, r.selected);
    // Overhangs the row by 10 but ends 2 short of the bar's edge; further right, the pane filled
    // next would cover it.
    if (r.selected) badge(p, QPointF(rr.right() - 18 + 10, rr.center().y() - 9), 1);
    y += rowH + 4;
  }

  // Content pane.
  const QRectF pane(barWidth, 0, width() - barWidth, fixedHeight);
  p.fillRect(pane, Palette::zibou);
  const qreal left = pane.left() + 14;
  const qreal right = pane.right() - 14;
  y = 14;
  Symbols::draw(p, QRectF(left, y, 13, 18), "chevron.left"_sym, 13, at(ink_, 0.50));
  p.setFont(textFont(13, Theme::semibold));
  p.setPen(ink_);
  const QString header = L("Accès complet au disque");
  const qreal hw = QFontMetricsF(p.font()).horizontalAdvance(header);
  p.drawText(QRectF(left + 21, y, hw + 2, 18), Qt::AlignVCenter | Qt::AlignLeft, header);
  badge(p, QPointF(left + 21 + hw + 8, y), 2);
  y += 18 + 4 + 8;

  const qreal appH = 32;
  appRow(p, QRectF(left, y, right - left, appH), ink_,
         [&](const QRectF& f) { symbolTile(p, f, "terminal.fill"_sym, at(ink_, 0.70)); }, QStringLiteral("Terminal"), false, false);
  y += appH + 8;
  // Narrower by 18 + 8 to leave room for the third badge beside it.
  appRow(p, QRectF(left, y, right - left - 18 - 8, appH), ink_, [&](const QRectF& f) { ZibouView::paint(p, f, 22); },
         QStringLiteral("Glimbo"), true, true);
  badge(p, QPointF(right - 18, y + appH / 2 - 9), 3);
  y += appH + 8;
  appRow(p, QRectF(left, y, right - left, appH), ink_,
         [&](const QRectF& f) { symbolTile(p, f, "globe"_sym, Palette::ramune); }, L("Navigateur"), false, false);
  y += appH + 8 + 2;
  Symbols::draw(p, QRectF(left, y, 13, 16), "plus"_sym, 13, at(ink_, 0.45));
  Symbols::draw(p, QRectF(left + 17, y, 13, 16), "minus"_sym, 13, at(ink_, 0.45));

  // Border inside the rounded outline.
  p.setClipping(false);
  p.setPen(QPen(Palette::roseTendre, 1));
  p.setBrush(Qt::NoBrush);
  // The half-point inset keeps the 1-wide line wholly inside the widget, and the radius shrinks
  // with it.
  p.drawRoundedRect(whole.adjusted(0.5, 0.5, -0.5, -0.5), 11.5, 11.5);
}
