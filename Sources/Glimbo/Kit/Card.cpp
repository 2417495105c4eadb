/*
 * Stacks widgets from the top in a vertical layout and paints only a hairline under them, so what
 * lies behind the card shows through.
 */
#include "Kit/Card.h"

#include <QPainter>
#include <QVBoxLayout>

#include "Kit/KitKeys.h"
#include "Kit/Theme.h"

Card::Card(qreal padding, bool stretch, QWidget* parent) : QWidget(parent), padding_(padding) {
  body_ = new QVBoxLayout(this);
  body_->setSpacing(0);
  // The initializer list has already set padding_, which inset() reads. A padding of 24 gives 16,
  // and -4 gives 0.
  const int in = inset();
  body_->setContentsMargins(0, in, 0, in);
  body_->setAlignment(Qt::AlignTop);
  // Maximum makes the size hint the card's greatest height, so spare room goes elsewhere.
  setSizePolicy(QSizePolicy::Expanding, stretch ? QSizePolicy::Expanding : QSizePolicy::Maximum);
  KeyFocus::install();  // readers name the card by its title, through the kit's accessibility
}

Card::Card(QWidget* content, qreal padding, bool stretch, QWidget* parent) : Card(padding, stretch, parent) {
  if (content) addWidget(content);
}

int Card::inset() const { return qRound(qMax<qreal>(0, qMin<qreal>(padding_, 16))); }

void Card::addWidget(QWidget* w) { body_->addWidget(w); }

void Card::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(QRectF(0, height() - 1, width(), 1), Theme::white(0.08));
}
