#include "Kit/Label.h"

#include "Kit/Theme.h"

namespace Kit {

QLabel* label(const QString& text, qreal size, QFont::Weight weight, const QColor& color, bool wrap, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  l->setTextInteractionFlags(Qt::NoTextInteraction);
  l->setText(text);
  l->setFont(Theme::font(size, weight));
  l->setWordWrap(wrap);
  setColor(l, color);
  return l;
}

void setColor(QLabel* label, const QColor& color) {
  QPalette pal = label->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setColor(group, QPalette::WindowText, color);
  label->setPalette(pal);
}

}  // namespace Kit

