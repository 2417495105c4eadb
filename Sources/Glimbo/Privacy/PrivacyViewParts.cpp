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

Divider::Divider(QWidget* parent) : QWidget(parent) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Palette::filet);
}

PlainButton::PlainButton(QWidget* parent) : QAbstractButton(parent) {
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(8);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
}

Chevron::Chevron(bool open, QWidget* parent) : QWidget(parent), open_(open) { setFixedSize(14, 14); }

void Chevron::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(width() / 2.0, height() / 2.0);
  if (open_) p.rotate(90);
  Symbols::draw(p, QRectF(-7, -7, 14, 14), "chevron.right"_sym, 11, Palette::textFaint);
}

Disclosure::Disclosure(const QString& label, bool open, QWidget* parent) : PlainButton(parent) {
  row()->addWidget(new Chevron(open, this), 0, Qt::AlignVCenter);
  row()->addWidget(Kit::label(label, 13, Theme::regular, Palette::textSoft, false, this), 0, Qt::AlignVCenter);
}

}  // namespace PrivacyParts
