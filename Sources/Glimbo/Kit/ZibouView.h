#pragma once
// The mascot's drawing; its state and moods are in Core/ZibouState.h.
#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QString>
#include <QWidget>

#include "Core/ZibouState.h"

class QPainter;

namespace ZibouDrawing {
// The mascot's outline, in a 200 x 200 box; the eyes are the two ellipses below.
inline constexpr const char* outline =
    "M100 42 C153 42 184 82 184 125 C184 163 150 175 100 175 C50 175 16 163 16 125 C16 82 47 42 100 42 Z";
inline constexpr double leftEye[4] = {68, 101, 20, 26};
inline constexpr double rightEye[4] = {112, 101, 20, 26};

// Turns path text written like SVG path data (M, L, C, Q, A, Z; upper case only, absolute
// coordinates) into a path. Other commands are skipped a token at a time; a number that does
// not parse counts as 0; a command short of numbers reads the missing ones as 0.
QPainterPath path(const QString& text);
}  // namespace ZibouDrawing

// The drawn mascot: the night picture in a square, fading out to a circle at its edge.
// The drawing is the same for every mood.
class ZibouView : public QWidget {
  Q_OBJECT
 public:
  explicit ZibouView(ZibouMood mood = ZibouMood::content, qreal side = 64, QWidget* parent = nullptr);
  ZibouMood mood() const { return mood_; }
  void setMood(ZibouMood m);
  qreal side() const { return side_; }
  void setSide(qreal side);
  QSize sizeHint() const override;

  // Draws the mascot centred in `frame`, as a square of `side` points.
  static void paint(QPainter& p, const QRectF& frame, qreal side);

  // The 18 x 18 point menu-bar outline: opaque black with the eyes cut out, at device pixel
  // ratio 2. It is a mask: the tray owner tints it for its panel (QIcon::setIsMask).
  static const QImage& menuBarImage();
  // Draws the menu-bar outline into `rect` (black body, transparent eyes); false without a device.
  static bool drawMenuBar(QPainter* p, const QRectF& rect);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  ZibouMood mood_;
  qreal side_;
};
