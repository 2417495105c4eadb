#pragma once
// Screen switching from anywhere in the program: a part that wants the main window to show a
// screen posts glimboGo with the screen; the main window follows it.
#include <QObject>
#include <QVariant>

#include "Core/Sections.h"

class Navigation : public QObject {
  Q_OBJECT
 public:
  static Navigation& shared();

  // Asks the main window to show `section`. Main thread.
  static void go(Section section);
  // Same, for a value of any kind: only a screen is acted on, anything else is ignored.
  static void post(const QVariant& object);

 Q_SIGNALS:
  void glimboGo(Section section);

 private:
  Navigation() = default;
};
