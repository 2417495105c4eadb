#pragma once
// What a screen shows while its work is under way.
#include <QString>
#include <QWidget>

// The in-progress state: a text above the mascot's progress strip.
class ScanningView : public QWidget {
  Q_OBJECT
 public:
  explicit ScanningView(const QString& text, QWidget* parent = nullptr);
};
