#pragma once
// Plain-text labels of the interface kit.
#include <QColor>
#include <QFont>
#include <QLabel>

namespace Kit {
// A plain-text label (outside text is never read as markup) in the system font at the size,
// weight and colour given; `wrap` lets it take several lines, never leaving one word alone on the
// last (the lines are then evened out).
QLabel* label(const QString& text, qreal size, QFont::Weight weight, const QColor& color, bool wrap = false,
              QWidget* parent = nullptr);
// French typography's spaces that never break: before ":", ";", "!", "?", "»" and "%", after
// "«". A wrapped label lays its French text out with them, so no line starts with the mark.
QString frenchSpaces(const QString& text);
// Sets a label's text colour.
void setColor(QLabel* label, const QColor& color);
}  // namespace Kit
