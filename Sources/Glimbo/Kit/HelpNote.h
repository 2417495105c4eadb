#pragma once
// An explanatory note under a screen's content.
#include <QColor>
#include <QLabel>

// An explanatory note in 13 points, wrapping onto as many lines as needed.
class HelpNote : public QLabel {
  Q_OBJECT
 public:
  HelpNote(const QString& text, const QColor& color, QWidget* parent = nullptr);
};
