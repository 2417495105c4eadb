/*
 * Draws a named picture stretched over a fixed square, asking Niveau's cache for it at every
 * paint.
 */
#include "Kit/ObjetVue.h"

#include <QPainter>

#include "Kit/Niveau.h"

ObjetVue::ObjetVue(const QString& nom, qreal taille, QWidget* parent) : QWidget(parent), nom_(nom), taille_(taille) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFixedSize(sizeHint());
}

// Rounded to whole points: a `taille_` of 20.6 gives a 21-point widget, while paintEvent still
// draws 20.6.
QSize ObjetVue::sizeHint() const { return QSizeF(taille_, taille_).toSize(); }

void ObjetVue::paint(QPainter& p, const QRectF& rect, const QString& nom) {
  const QImage img = Niveau::objet(nom);
  if (img.isNull()) return;
  // The painter may be the caller's, so the smoothing hint is undone afterwards.
  p.save();
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(rect, img);
  p.restore();
}

void ObjetVue::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paint(p, QRectF(QPointF(0, 0), QSizeF(taille_, taille_)), nom_);
}
