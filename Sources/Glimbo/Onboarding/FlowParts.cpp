/*
 * Builds the small widgets that the flow's pages are assembled from: an icon-and-text row, a
 * wrapping label with a width limit, and a panel that paints its own rounded background.
 */
#include "Onboarding/FlowParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "Kit/Label.h"

namespace FlowParts {
QWidget* symbolLabel(const Symbol& symbol, const QString& text, qreal size, QFont::Weight weight, const QColor& color,
                     QWidget* parent) {
  // The row, its icon and its label form one widget tree, so deleting the returned widget frees
  // all three.
  auto* w = new QWidget(parent);
  auto* row = new QHBoxLayout(w);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto* icon = new SymbolView(symbol, size, color, w);
  row->addWidget(icon);
  row->addWidget(Kit::label(text, size, weight, color, false, w));
  return w;
}

QLabel* wrapped(const QString& text, qreal size, QFont::Weight weight, const QColor& color, QWidget* parent,
                Qt::Alignment align, int maxWidth) {
  QLabel* l = Kit::label(text, size, weight, color, true, parent);
  l->setAlignment(align);
  l->setMaximumWidth(maxWidth);
  return l;
}
}  // namespace FlowParts

FilledBox::FilledBox(const QColor& fill, qreal radius, QWidget* parent) : QWidget(parent), fill_(fill), radius_(radius) {}

void FilledBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Without this the painter would also outline the panel with its current pen.
  p.setPen(Qt::NoPen);
  p.setBrush(fill_);
  p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}
