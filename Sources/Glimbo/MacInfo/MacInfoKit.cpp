/*
 * Builds the parts of an information page and paints its bar, ring and machine picture. A card is
 * made in layers: card() starts from emptyCard(), which puts a cardTitle() on top, then adds one
 * row() per entry. row() and wholeRow() share rowStart() for the label and differ in what a long
 * value does: the first shortens it, the second wraps it. The painted widgets derive their colours
 * and shapes from stored values at each paint, while the text for screen readers is set separately
 * whenever the value is.
 */
#include "MacInfo/MacInfoKit.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

#include "Core/I18n.h"
#include "Kit/Kit.h"
#include "Kit/KitKeys.h"
#include "MacInfo/MacInfoReader.h"

namespace MacInfoKit {

QString shownValue(const QString& value) { return value.isEmpty() ? QStringLiteral("-") : value; }

QFont monoFont() {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPixelSize(13);
  f.setWeight(QFont::Normal);
  return f;
}

QWidget* cardTitle(const Symbol& symbol, const QString& title, QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setObjectName(QStringLiteral("cardTitle"));
  auto* line = new QHBoxLayout(w);
  line->setContentsMargins(0, 0, 0, 2);  // every title line has 2 points below it
  line->setSpacing(8);
  auto* icon = new SymbolView(symbol, 13, Palette::textSoft, w);
  icon->setBox({16, 16});
  line->addWidget(icon, 0, Qt::AlignVCenter);
  line->addWidget(Kit::label(title, 13, Theme::semibold, Qt::white, false, w), 0, Qt::AlignVCenter);
  line->addStretch(1);
  return w;
}

// For callers that add their own content: the title is already in place, and `spacing` is the gap
// between the items of the body.
Card* emptyCard(const Symbol& symbol, const QString& title, int spacing, QWidget* parent) {
  auto* c = new Card(18, true, parent);
  c->body()->setSpacing(spacing);
  c->addWidget(cardTitle(symbol, title, c));
  return c;
}

Card* card(const Symbol& symbol, const QString& title, const QList<MacInfo::Row>& rows, QWidget* parent) {
  Card* c = emptyCard(symbol, title, 10, parent);
  for (const MacInfo::Row& r : rows) c->addWidget(row(r, c));
  return c;
}

namespace {
// A row's line with its label, whole.
QWidget* rowStart(const MacInfo::Row& r, Qt::Alignment labelAlign, QWidget* parent, QHBoxLayout** out) {
  auto* w = new QWidget(parent);
  w->setObjectName(QStringLiteral("infoRow"));
  auto* line = new QHBoxLayout(w);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(12);
  auto* label = new TextLine(r.label, Theme::font(13), Palette::textSoft, Qt::ElideNone, w);
  label->setObjectName(QStringLiteral("rowLabel"));
  // The label neither shortens nor gives up width, so a narrow line takes its space from the value
  // alone. The layout goes back through `out` for the caller to append that value.
  label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  line->addWidget(label, 0, labelAlign);
  *out = line;
  return w;
}
}  // namespace

QWidget* row(const MacInfo::Row& r, QWidget* parent) {
  QHBoxLayout* line = nullptr;
  QWidget* w = rowStart(r, Qt::AlignVCenter, parent, &line);
  // The layout's spacing keeps at least 8 points between the label and the value.
  line->addStretch(1);
  // An unset verdict does not equal false, so only an explicit false draws the sign; testing
  // !r.good would also mark the rows without a verdict.
  if (r.good == false) {
    auto* warn = new SymbolView("exclamationmark.circle.fill"_sym, 13, Palette::warn, w);
    warn->setObjectName(QStringLiteral("rowWarning"));
    line->addWidget(warn, 0, Qt::AlignVCenter);
  }
  auto* value = new TextLine(shownValue(r.value), Theme::font(13), Qt::white, Qt::ElideMiddle, w, Qt::AlignRight);
  value->setObjectName(QStringLiteral("rowValue"));
  // Maximum lets the value shrink but not grow past its text, so spare width goes to the stretch.
  // When it does shrink, the cut falls in the middle and both ends stay readable.
  value->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  line->addWidget(value, 0, Qt::AlignVCenter);
  return w;
}

QWidget* wholeRow(const MacInfo::Row& r, QWidget* parent) {
  QHBoxLayout* line = nullptr;
  // The label stands beside the value's first line.
  QWidget* w = rowStart(r, Qt::AlignTop, parent, &line);
  // The value takes the whole rest of the line, its text against the right edge, so it wraps only
  // when that rest is too narrow for it.
  QLabel* value = Kit::label(shownValue(r.value), 13, Theme::regular, Qt::white, true, w);
  value->setObjectName(QStringLiteral("rowValue"));
  value->setAlignment(Qt::AlignRight | Qt::AlignTop);
  QSizePolicy policy = value->sizePolicy();  // keeps the height that follows the width
  policy.setHorizontalPolicy(QSizePolicy::Expanding);
  value->setSizePolicy(policy);
  line->addWidget(value, 1, Qt::AlignTop);
  return w;
}

QWidget* pair(QWidget* left, QWidget* right, QWidget* parent) {
  auto* w = new QWidget(parent);
  w->setObjectName(QStringLiteral("cardPair"));
  auto* line = new QHBoxLayout(w);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(16);
  // Equal widths; both cards stretch to the height of the taller.
  line->addWidget(left, 1);
  line->addWidget(right, 1);
  w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return w;
}

QLabel* mono(const QString& text, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setObjectName(QStringLiteral("mono"));
  // Under the default automatic format, a value that looks like markup would be rendered instead
  // of shown as it is.
  l->setTextFormat(Qt::PlainText);
  l->setText(shownValue(text));
  l->setFont(monoFont());
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Kit::setColor(l, Qt::white);
  return l;
}

SecondaryButton* iconButton(const Symbol& symbol, const QString& help, std::function<void()> action, QWidget* parent) {
  auto* b = new SecondaryButton(QString(), symbol, {}, std::move(action), parent);
  // The button carries no text, so the tooltip is where its purpose is put into words.
  b->setToolTip(help);
  return b;
}

}  // namespace MacInfoKit

// ---------------------------------------------------------------------------------------------

FillBar::FillBar(double share, QWidget* parent) : QWidget(parent), share_(share) {
  setObjectName(QStringLiteral("fillBar"));
  setFixedHeight(6);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  nameForReaders();
}

void FillBar::setShare(double share) {
  if (share == share_) return;
  share_ = share;
  // The description holds the percentage as text, so it has to be rebuilt with each change; a
  // repaint alone would leave the old figure for screen readers.
  nameForReaders();
  update();
}

void FillBar::nameForReaders() {
  // Clamped before rounding: a share of 0.857 reads as 86 and one of 1.2 as 100.
  const qint64 percent = std::llround(std::clamp(share_, 0.0, 1.0) * 100);
  KeyNames::gauge(this, L("Stockage"), double(percent), 0, 100, L("Ton disque est rempli à %@.", MacInfoRead::percent(percent)));
}

QColor FillBar::colorFor(double share) {
  // The limits are exclusive: exactly 0.85 is still a warning and exactly 0.65 is still neutral.
  if (share > 0.85) return Palette::bad;
  if (share > 0.65) return Palette::warn;
  return Theme::white(0.78);
}

void FillBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QRectF r = rect();
  const qreal radius = r.height() / 2;
  p.setBrush(Theme::white(0.08));
  p.drawRoundedRect(r, radius, radius);
  const qreal w = r.width() * std::clamp(share_, 0.0, 1.0);
  // An empty share leaves just the track.
  if (w <= 0) return;
  p.setBrush(colorFor(share_));
  // A fill narrower than the bar is high gets a smaller horizontal radius, so its ends still meet.
  // In a bar of 200 x 6, a share of 0.02 is 4 wide and uses 2 instead of 3.
  p.drawRoundedRect(QRectF(r.left(), r.top(), w, r.height()), qMin(radius, w / 2), radius);
}

CapacityRing::CapacityRing(int capacity, QWidget* parent) : QWidget(parent), capacity_(capacity) {
  setObjectName(QStringLiteral("capacityRing"));
  setFixedSize(72, 72);
  // The capacity has no setter, so naming the gauge once is enough.
  KeyNames::gauge(this, L("Capacité par rapport au neuf"), capacity, 0, 100, MacInfoRead::percent(capacity));
}

QColor CapacityRing::colorFor(int capacity) {
  // Below 80 is bad, 80 to 84 a warning, and 85 or more neutral.
  if (capacity < 80) return Palette::bad;
  if (capacity < 85) return Palette::warn;
  return Theme::white(0.78);
}

void CapacityRing::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Inset by half the 6-point pen, so the stroke's outer edge just reaches the 72-point frame.
  const QRectF ring = QRectF(rect()).adjusted(3, 3, -3, -3);
  p.setPen(QPen(Theme::white(0.08), 6));
  p.drawEllipse(ring);
  const double fraction = std::clamp(capacity_ / 100.0, 0.0, 1.0);
  // At zero the round caps would still leave a dot at the top. Otherwise the span is in sixteenths
  // of a degree, negative for clockwise: a capacity of 75 gives -4320.
  if (fraction > 0) {
    QPen pen(colorFor(capacity_), 6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // From the top, clockwise.
    p.drawArc(ring, 90 * 16, -int(std::lround(fraction * 360 * 16)));
  }
  const QFont big = Theme::font(17, Theme::semibold);
  const QFont small = Theme::font(13);
  const QFontMetricsF fb(big), fs(small);
  // The two lines are centred as one block: their heights are added and the remainder is split
  // above and below.
  const qreal total = fb.height() + fs.height();
  const qreal top = (height() - total) / 2;
  p.setPen(Qt::white);
  p.setFont(big);
  p.drawText(QRectF(0, top, width(), fb.height()), Qt::AlignCenter, MacInfoRead::percent(capacity_));
  p.setPen(Palette::textFaint);
  p.setFont(small);
  p.drawText(QRectF(0, top + fb.height(), width(), fs.height()), Qt::AlignCenter, L("santé"));
}

// ---- MachinePicture ----

MachinePicture::MachinePicture(bool laptop, const QPixmap& image, QWidget* parent)
    : QWidget(parent), laptop_(laptop), image_(image) {
  setObjectName(QStringLiteral("machinePicture"));
  setAttribute(Qt::WA_TranslucentBackground);
}

void MachinePicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A supplied image replaces the drawing entirely. It is fitted with its proportions kept: 200 x
  // 100 in a widget of 100 x 100 becomes 100 x 50, placed 25 points down.
  if (!image_.isNull()) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QSizeF fitted = image_.deviceIndependentSize().scaled(QSizeF(size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    p.drawPixmap(target, image_, QRectF(image_.rect()));
    return;
  }
  // Drawn on a 100-unit square centred in the widget, so every size is as sharp as any other.
  const qreal side = std::min(width(), height());
  // From here on every coordinate and pen width is in these units: in a widget 50 points wide and
  // high, one unit is half a point.
  p.translate((width() - side) / 2, (height() - side) / 2);
  p.scale(side / 100, side / 100);

  const QColor frame(58, 52, 66), frameEdge(150, 144, 160);
  // A display in its dark bezel, 4 units wide.
  const auto screen = [&](const QRectF& outer) {
    QPainterPath bezel;
    bezel.addRoundedRect(outer, 5, 5);
    p.fillPath(bezel, frame);
    p.setPen(QPen(frameEdge, 1.2));
    p.drawPath(bezel);
    p.setPen(Qt::NoPen);
    // The lit area lies inside the bezel: an outer frame of 70 x 48 leaves 62 x 40 for the
    // gradient.
    const QRectF r = outer.adjusted(4, 4, -4, -4);
    QLinearGradient glow(r.topLeft(), r.bottomRight());
    glow.setColorAt(0, Palette::ink.lighter(150));
    glow.setColorAt(0.55, Palette::framboise.darker(130));
    glow.setColorAt(1, Palette::sakura);
    QPainterPath path;
    path.addRoundedRect(r, 2, 2);
    p.fillPath(path, glow);
  };
  const auto metal = [](qreal top, qreal bottom) {
    // A gradient's ends are in drawing coordinates, not relative to the shape, so each part passes
    // its own top and bottom to run the full range from light to dark.
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, QColor(226, 222, 232));
    g.setColorAt(1, QColor(150, 144, 160));
    return g;
  };

  if (laptop_) {
    // The lid ends at 68 and the base begins at 69, which leaves a thin gap for the hinge.
    screen(QRectF(15, 20, 70, 48));
    // The base: wider than the lid, thin, rounded underneath, with the opening notch.
    QPainterPath base;
    base.moveTo(6, 69);
    base.lineTo(94, 69);
    base.lineTo(94, 72);
    // The control point sits on the square corner, which rounds it over 6 units across and 4 up;
    // the left side mirrors it.
    base.quadTo(94, 76, 88, 76);
    base.lineTo(12, 76);
    base.quadTo(6, 76, 6, 72);
    base.closeSubpath();
    p.fillPath(base, metal(69, 76));
    QPainterPath notch;
    // Filled after the base so that it lies on top, hanging from the base's upper edge.
    notch.addRoundedRect(QRectF(42, 69, 16, 2.4), 1.2, 1.2);
    p.fillPath(notch, QColor(120, 114, 130));
  } else {
    // The screen on its stand.
    screen(QRectF(10, 14, 80, 54));
    QPainterPath neck;
    // The neck starts at the screen's lower edge, 14 + 54 = 68, and widens from 12 to 18 units.
    neck.moveTo(44, 68);
    neck.lineTo(56, 68);
    neck.lineTo(59, 81);
    neck.lineTo(41, 81);
    neck.closeSubpath();
    p.fillPath(neck, metal(68, 81));
    QPainterPath foot;
    // The foot starts at 80 while the neck ends at 81; the overlap hides the seam.
    foot.addRoundedRect(QRectF(30, 80, 40, 5), 2.5, 2.5);
    p.fillPath(foot, metal(80, 85));
  }
}
