#include "Files/FilesUi.h"

#include <QPainter>

#include "Core/Disk.h"
#include "Core/Theme.h"

namespace FilesUi {

TextLine::TextLine(const QString& text, const QFont& font, const QColor& color, Qt::TextElideMode elide,
                   QWidget* parent, Qt::Alignment align)
    : QWidget(parent), text_(text), font_(font), color_(color), elide_(elide), align_(align) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAccessibleName(text);
  setFont(font);
  setSizePolicy(elide == Qt::ElideNone ? QSizePolicy::Fixed : QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void TextLine::setText(const QString& text) {
  text_ = text;
  setAccessibleName(text);
  updateGeometry();
  update();
}

void TextLine::setColor(const QColor& color) {
  color_ = color;
  update();
}

QSize TextLine::sizeHint() const {
  const QFontMetrics fm(font_);
  return {fm.horizontalAdvance(text_) + 1, fm.height()};
}

QSize TextLine::minimumSizeHint() const {
  if (elide_ == Qt::ElideNone) return sizeHint();
  const QFontMetrics fm(font_);
  return {fm.horizontalAdvance(QStringLiteral("…")) * 3, fm.height()};
}

void TextLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font_);
  p.setPen(color_);
  const QFontMetrics fm(font_);
  const QString shown = elide_ == Qt::ElideNone ? text_ : fm.elidedText(text_, elide_, width());
  p.drawText(rect(), int(align_ | Qt::AlignVCenter | Qt::TextSingleLine), shown);
}

Filet::Filet(QWidget* parent) : QWidget(parent) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Filet::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Palette::filet);
}

QString shortened(const QString& path) {
  const QString home = Disk::home();
  if (home.isEmpty()) return path;
  QString out = path;
  return out.replace(home, QStringLiteral("~"));
}

}  // namespace FilesUi
