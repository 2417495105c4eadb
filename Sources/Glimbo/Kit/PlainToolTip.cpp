#include "Kit/PlainToolTip.h"

#include <QTextDocument>
#include <QWidget>

namespace Kit {
void setPlainToolTip(QWidget* widget, const QString& text) {
  // Preformatted, so spaces stay as named and the line never wraps, as a plain tooltip shows.
  widget->setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpacePre));
}
}  // namespace Kit
