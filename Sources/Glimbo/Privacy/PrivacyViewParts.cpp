/*
 * Builds a card's title block and its see-through buttons: PlainButton sets up an empty row layout
 * that also decides the button's size, and Disclosure fills that row with a chevron and a label.
 */
#include "Privacy/PrivacyViewParts.h"

#include <QPainter>

namespace PrivacyParts {

QWidget* titleBlock(const QString& title, const QString& subtitle, QWidget* parent) {
  QVBoxLayout* col = nullptr;
  QWidget* w = vstack(parent, 4, &col);
  col->addWidget(Kit::label(title, 17, Theme::semibold, Qt::white, false, w));
  col->addWidget(body13(subtitle, Palette::textSoft, w));
  return w;
}

PlainButton::PlainButton(QWidget* parent) : QAbstractButton(parent) {
  row_ = new QHBoxLayout(this);
  // Room for the focus ring, which is drawn inside the button and would cross its content.
  row_->setContentsMargins(6, 4, 6, 4);
  row_->setSpacing(8);
  setProperty("keyRingRadius", 6);
  setCursor(Qt::PointingHandCursor);
  // Tab reaches the button, but a click does not move the keyboard focus to it.
  setFocusPolicy(Qt::TabFocus);
}

Disclosure::Disclosure(const QString& label, bool open, QWidget* parent) : PlainButton(parent) {
  row()->addWidget(new TurningChevron(open, TurningChevron::disclosure(), this), 0, Qt::AlignVCenter);
  row()->addWidget(Kit::label(label, 13, Theme::regular, Palette::textSoft, false, this), 0, Qt::AlignVCenter);
}

}  // namespace PrivacyParts
