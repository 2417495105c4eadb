#pragma once
// Driving the kit's sheet as a user does: find it over a window, press its buttons by their
// titles, press Escape where the keyboard is.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include "Kit/Sheet.h"

namespace sheets {

// The button of `sheet` showing `title`, or null.
inline QAbstractButton* button(const Sheet* sheet, const QString& title) {
  if (!sheet) return nullptr;
  for (QAbstractButton* b : sheet->findChildren<QAbstractButton*>())
    if (b->text() == title) return b;
  return nullptr;
}

// A confirmation's title or text as shown ("confirmationTitle", "confirmationText").
inline QString text(const Sheet* sheet, const char* name) {
  const QLabel* l = sheet ? sheet->findChild<QLabel*>(QString::fromLatin1(name)) : nullptr;
  return l ? l->text() : QString();
}

// Escape, pressed and released where the keyboard is in the sheet's window.
inline void escape(Sheet* sheet) {
  QWidget* to = sheet->window()->focusWidget() ? sheet->window()->focusWidget() : sheet;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(to, &release);
}

// The sheet lies over the whole window of `w` and its panel inside it.
inline bool coversWindow(const Sheet* sheet, const QWidget* w) {
  return sheet && sheet->parentWidget() == w->window() && sheet->geometry() == w->window()->rect() &&
         w->window()->rect().contains(sheet->panelRect());
}

}  // namespace sheets
