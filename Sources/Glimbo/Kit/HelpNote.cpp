/*
 * Sets up a plain-text label that wraps and asks for the height its width needs.
 */
#include "Kit/HelpNote.h"

#include "Kit/Label.h"
#include "Kit/Theme.h"

HelpNote::HelpNote(const QString& text, const QColor& color, QWidget* parent)
    : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setText(text);
  setWordWrap(true);
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setFont(Theme::font(13));
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Minimum);
  // A new policy starts without this, which wrapped text needs from the layout.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  Kit::setColor(this, color);
}
