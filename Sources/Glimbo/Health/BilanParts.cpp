/*
 * Paints by hand the small widgets of the summary pages: a rounded panel, a line of text that
 * shrinks to fit, a picture that grows into place and a card that can act as a button. Setters
 * store their values and ask for a repaint, and the paint events work out the geometry from the
 * current size. The card borrows the text widget's fitting for its figure. Its ouvrable_ flag,
 * given through set(), governs clicks, Tab focus, cursor, hover, chevron and veil together.
 */
#include "Health/BilanParts.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "Core/I18n.h"
#include "Kit/Decor.h"
#include "Kit/Motion.h"
#include "Kit/Spring.h"
#include "Kit/Symbols.h"
#include "Kit/Theme.h"

namespace {
QPainterPath rounded(const QRectF& r, qreal radius) {
  QPainterPath path;
  path.addRoundedRect(r, radius, radius);
  return path;
}
}  // namespace

// ---- Panneau ----

Panneau::Panneau(qreal radius, const QColor& fill, const QColor& border, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(fill), border_(border) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void Panneau::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(rounded(QRectF(rect()), radius_), fill_);
  // A fully transparent border is skipped, leaving the fill alone.
  if (border_.alpha() > 0) {
    // Drawn inside the shape.
    p.setPen(QPen(border_, 1));
    // A pen 1 wide straddles its path, so moving the path in by 0.5 keeps the whole stroke inside
    // the widget; the radius shrinks by as much to stay parallel to the edge.
    p.drawPath(rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius_ - 0.5));
  }
}

// ---- TexteAjuste ----

TexteAjuste::TexteAjuste(const QString& text, const QFont& font, const QColor& color, qreal minScale, QWidget* parent)
    : QWidget(parent), text_(text), font_(font), color_(color), minScale_(minScale) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAccessibleName(text);
  // The layout alone decides the width and the text adapts to it. The height stays that of the
  // full-size font, so shrinking the text never moves its neighbours.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void TexteAjuste::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setAccessibleName(text);
  update();
}

void TexteAjuste::setColor(const QColor& color) {
  color_ = color;
  update();
}

// Shrinks the font in proportion to the room, no further than minScale, then cuts the text with an
// ellipsis if it is still too wide. With a 20-pixel font, a text 200 wide and minScale 0.8, a
// width of 180 gives 18 pixels; a width of 100 would need 10, so the size stops at 16 and the text
// is cut.
std::pair<QFont, QString> TexteAjuste::fit(const QString& text, const QFont& font, qreal minScale, int width) {
  // The kit's fonts are sized in pixels; a font sized in points shrinks the same way.
  const bool pixels = font.pixelSize() > 0;
  const qreal full = pixels ? font.pixelSize() : font.pointSizeF();
  auto sized = [&](qreal size) {
    QFont f = font;
    if (pixels) f.setPixelSize(std::max(1, int(std::floor(size))));
    else f.setPointSizeF(std::max<qreal>(1, size));
    return f;
  };
  const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
  // An empty text leaves here too, which keeps the division below away from zero.
  if (natural <= width || natural <= 0) return {font, text};
  const QFont f = sized(std::max(full * minScale, full * std::max(0, width) / natural));
  const QFontMetricsF fm(f);
  // Measured again because the minimum scale may have stopped the shrinking, and glyph widths do
  // not follow the font size exactly.
  if (fm.horizontalAdvance(text) <= width) return {f, text};
  return {f, fm.elidedText(text, Qt::ElideRight, std::max(0, width))};
}

QSize TexteAjuste::sizeHint() const {
  const QFontMetrics fm(font_);
  // The spare pixel covers rounding: a text 50.4 wide measures 50 here, and fit() would shrink it
  // in a widget of just that width.
  return {fm.horizontalAdvance(text_) + 1, fm.height()};
}

QSize TexteAjuste::minimumSizeHint() const { return {0, QFontMetrics(font_).height()}; }

void TexteAjuste::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const auto [f, shown] = fit(text_, font_, minScale_, width());
  p.setFont(f);
  p.setPen(color_);
  p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

// ---- ImageEntrante ----

ImageEntrante::ImageEntrante(const QString& nom, qreal taille, QWidget* parent)
    : QWidget(parent), nom_(nom), taille_(taille) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(sizeHint());
  if (!Kit::still()) {
    // Starts from nothing so that a paint before the animation's first step does not flash the
    // full picture.
    entree_ = 0;
    Spring::animate(this, "entree", 0.0, 1.0, Spring::Params{0.5, 0.85}, [this](const QVariant& v) {
      entree_ = v.toReal();
      update();
    });
  }
}

QSize ImageEntrante::sizeHint() const { return {int(std::ceil(taille_)), int(std::ceil(taille_))}; }

void ImageEntrante::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.setOpacity(std::clamp(entree_, 0.0, 1.0));
  // Opacity is clamped but the scale is not, so a spring that goes past 1 shows as a slight swell.
  // Halfway, at 0.5, the picture is drawn at 0.9 of its size.
  const qreal s = 0.8 + 0.2 * entree_;
  const QRectF full(0, 0, taille_, taille_);
  QRectF r(0, 0, taille_ * s, taille_ * s);
  r.moveCenter(full.center());
  ObjetVue::paint(p, r, nom_);
}

// ---- CarteFamille ----

CarteFamille::CarteFamille(const QString& titre, const QString& image, QWidget* parent)
    : QAbstractButton(parent), titre_(titre), image_(image) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::NoFocus);
  setFixedHeight(hauteur);
}

void CarteFamille::set(const QString& chiffre, const QString& legende, bool ouvrable) {
  if (chiffre == chiffre_ && legende == legende_ && ouvrable == ouvrable_) return;
  chiffre_ = chiffre;
  legende_ = legende;
  ouvrable_ = ouvrable;
  // For a card that opens, the action is the accessible name and the title its description;
  // otherwise the title is the name, and the old description is cleared.
  if (ouvrable) {
    setAccessibleName(L("Examiner"));
    setAccessibleDescription(titre_);
  } else {
    setAccessibleName(titre_);
    setAccessibleDescription(QString());
  }
  setCursor(ouvrable ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Only a card that opens is a stop for Tab.
  setFocusPolicy(ouvrable ? Qt::TabFocus : Qt::NoFocus);
  // A card that stops opening under the pointer gets no leave event at that moment, so the hover
  // is dropped here.
  if (!ouvrable) survol_ = false;
  update();
}

// The 32 is the two side margins of 16 used by paintEvent(). A card 200 wide leaves 168 for the
// figure, whose size can go from 28 down to 22 pixels before it is cut.
std::pair<QFont, QString> CarteFamille::chiffreAffiche(const QString& chiffre, int largeurCarte) {
  return TexteAjuste::fit(chiffre, Theme::font(28, Theme::semibold), 0.8, std::max(0, largeurCarte - 32));
}

// Pressed wins over hovered, as a pressed card is normally hovered as well.
qreal CarteFamille::voile(bool enfoncee, bool survol) { return enfoncee ? 0.08 : survol ? 0.04 : 0; }

// Clicks on a card that does not open, or in the corners outside the rounded shape, do not press
// the button.
bool CarteFamille::hitButton(const QPoint& pos) const { return ouvrable_ && rounded(QRectF(rect()), 12).contains(pos); }

void CarteFamille::enterEvent(QEnterEvent* e) {
  QAbstractButton::enterEvent(e);
  survol_ = ouvrable_;
  update();
}

void CarteFamille::leaveEvent(QEvent* e) {
  QAbstractButton::leaveEvent(e);
  survol_ = false;
  update();
}

void CarteFamille::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box(rect());
  const QPainterPath shape = rounded(box, 12);
  p.fillPath(shape, Palette::surface);

  const QRectF in = box.adjusted(16, 16, -16, -16);
  // The picture overhangs the title row by 4 points upwards and to the right.
  const QRectF pic(in.right() + 4 - 64, in.top() - 4, 64, 64);
  ObjetVue::paint(p, pic, image_);

  QFont t = Theme::font(13, Theme::semibold);
  p.setFont(t);
  p.setPen(Palette::textSoft);
  // The title stops 8 short of the picture. In a card 200 wide the picture starts at 124 and the
  // title runs from 16 to 116; a very narrow card gives a width of 0, not a negative one.
  const QRectF titleBox(in.left(), in.top(), std::max<qreal>(0, pic.left() - 8 - in.left()), QFontMetricsF(t).height());
  p.drawText(titleBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
             QFontMetricsF(t).elidedText(titre_, Qt::ElideRight, titleBox.width()));

  // From the bottom up: the caption row (30 high), then the figure (34 high).
  const QRectF caption(in.left(), in.bottom() - 30, in.width(), 30);
  // Stacked on the caption, the figure keeps its distance from the bottom edge: its row starts 80
  // above it, 16 + 30 + 34.
  const QRectF figure(in.left(), caption.top() - 34, in.width(), 34);
  const auto [big, shown] = chiffreAffiche(chiffre_, width());
  p.setFont(big);
  p.setPen(Qt::white);
  p.drawText(figure, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);

  const QFont small = Theme::font(13);
  QRectF legendBox = caption;
  if (ouvrable_) {
    const qreal chevron = 13;
    Symbols::draw(p, QRectF(caption.right() - chevron, caption.top(), chevron, caption.height()), "chevron.right"_sym,
                  13, Palette::textFaint);
    // The caption gives up 19 on the right, 13 for the chevron and 6 for the gap, so a long one is
    // cut before reaching it.
    legendBox.setRight(caption.right() - chevron - 6);
  }
  p.setFont(small);
  p.setPen(Palette::textSoft);
  p.drawText(legendBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             QFontMetricsF(small).elidedText(legende_, Qt::ElideRight, legendBox.width()));

  p.setPen(QPen(Theme::white(0.08), 1));
  p.drawPath(rounded(box.adjusted(0.5, 0.5, -0.5, -0.5), 11.5));
  // Painted last, the veil tints picture and texts along with the background, within the rounded
  // shape.
  const qreal v = ouvrable_ ? voile(isDown(), survol_) : 0;
  if (v > 0) p.fillPath(shape, Theme::white(v));
}

