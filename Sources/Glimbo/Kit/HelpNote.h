#pragma once
// An explanatory note under a screen's content.
#include <QColor>
#include <QLabel>
#include <optional>

#include "Core/Symbol.h"

// An explanatory note in 13 points, wrapping onto as many lines as needed (icon accepted, not drawn).
class HelpNote : public QLabel {
  Q_OBJECT
 public:
  HelpNote(const QString& text, const std::optional<Symbol>& icon, const QColor& color, QWidget* parent = nullptr);
};
