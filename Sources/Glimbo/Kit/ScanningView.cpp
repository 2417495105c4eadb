/*
 * Stacks a centred, wrapping text over a fixed-size animated strip, with wide margins around both.
 */
#include "Kit/ScanningView.h"

#include <QVBoxLayout>

#include "Kit/Label.h"
#include "Kit/Theme.h"
#include "Kit/ZibouGlouton.h"

ScanningView::ScanningView(const QString& text, QWidget* parent) : QWidget(parent) {
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(48, 48, 48, 48);
  col->setSpacing(12);
  auto* t = Kit::label(text, 13, Theme::regular, Palette::textSoft, true);
  t->setAlignment(Qt::AlignHCenter);
  col->addWidget(t);
  auto* strip = new ZibouGlouton;
  strip->setFixedSize(240, 24);
  // The strip is made without a parent; the layout gives it this view, which then owns it.
  col->addWidget(strip, 0, Qt::AlignHCenter);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}
