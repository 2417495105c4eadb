/*
 * Builds the interface's translucent colours, fonts and dark palette. Fonts all go through
 * family(), whose static initialiser registers the embedded faces once and keeps the resulting
 * name for later calls.
 */
#include "Kit/Theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

#include "Kit/KitResources.h"

namespace Theme {

QColor white(qreal opacity) { return QColor::fromRgbF(1, 1, 1, float(opacity)); }
QColor black(qreal opacity) { return QColor::fromRgbF(0, 0, 0, float(opacity)); }

QString family() {
  static const QString name = [] {
    // Runs before the loop because the ":/" paths below are read from Qt's resources.
    KitResources::ensure();
    QString first;
    for (const char* weight : {"Regular", "Medium", "SemiBold", "Bold", "ExtraBold"}) {
      // The loop goes on after a name is found, since each weight is a separate file to register.
      // A failed load returns -1 and adds no name.
      const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/Inter-%1.otf").arg(QLatin1String(weight)));
      const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
      if (first.isEmpty() && !families.isEmpty()) first = families.first();
    }
    // Without the embedded faces the system's font stands in.
    return first.isEmpty() ? QApplication::font().family() : first;
  }();
  return name;
}

QFont font(qreal size, QFont::Weight weight) {
  QFont f = QApplication::font();
  f.setFamilies({family()});
  // Sizes are given in logical pixels so that they stay the same on every screen density.
  f.setPixelSize(qMax(1, qRound(size)));
  f.setWeight(weight);
  return f;
}

// Starts from the widget's current palette, so roles not set here keep their colours.
void applyDark(QWidget* w) {
  QPalette pal = w->palette();
  // Qt keeps separate colours per group; setting all three keeps text white when the window loses
  // focus or the widget is disabled.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    pal.setColor(group, QPalette::WindowText, Qt::white);
    pal.setColor(group, QPalette::Text, Qt::white);
    pal.setColor(group, QPalette::ButtonText, Qt::white);
    pal.setColor(group, QPalette::Window, Qt::transparent);
    pal.setColor(group, QPalette::Base, Qt::transparent);
  }
  w->setPalette(pal);
}

}  // namespace Theme
