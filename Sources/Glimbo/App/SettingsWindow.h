#pragma once
// The settings window: one window for the whole program, its content rebuilt whenever the
// interface language changes, sized by its content.
#include <QWidget>

class SettingsWindow : public QWidget {
  Q_OBJECT
 public:
  SettingsWindow();
  QWidget* content() const { return content_; }

 private:
  void rebuild();
  QWidget* content_ = nullptr;
};

// Shows the settings window in front, creating it when needed, and returns it.
SettingsWindow* showSettingsWindow();
