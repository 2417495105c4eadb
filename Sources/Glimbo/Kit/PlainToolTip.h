#pragma once
// Tooltips that show outside text as it is.
#include <QString>

class QWidget;

namespace Kit {
// A tooltip that shows `text` as it is. Qt reads a tooltip that looks like markup as rich text
// and loads the pictures it names, so outside text (a file or agent name) is escaped first.
void setPlainToolTip(QWidget* widget, const QString& text);
}  // namespace Kit
