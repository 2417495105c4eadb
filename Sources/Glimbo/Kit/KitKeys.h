#pragma once
// The keyboard across the whole program: Tab in reading order, the focus ring on every control
// (the kit's own controls paint theirs), rows that open with the keyboard, and what assistive
// technologies are told about the kit's painted controls.
#include <QList>
#include <QString>
#include <functional>

class QWidget;
struct QMetaObject;

namespace KeyFocus {
// Installs, once for the application, the focus ring and the reading-order Tab, and the
// accessible descriptions of the kit's painted controls. Safe to call any number of times.
void install();

// Marks `w` as a place Tab goes round on its own while it shows (a sheet, the first-launch
// pages): the rest of its window is out of reach meanwhile.
void setScope(QWidget* w);
// Where Tab goes round for the focus in `w`'s window: its topmost shown scope, else the window.
QWidget* scope(const QWidget* w);
// The controls Tab reaches under `root`, in reading order: a container's parts line by line,
// top to bottom, and left to right within a line, each part's own controls together.
QList<QWidget*> chain(QWidget* root);
// Moves the keyboard from the focus of `from`'s window to the next (or previous) control of its
// scope, going round at the ends, and scrolls it into view. False when Tab is left to Qt.
bool move(QWidget* from, bool next);

// Marks a control that paints its own ring (the shared one is not laid over it).
void paintsOwnRing(QWidget* w);

// Marks `row` as the row of a list that stands for `key` (an entry's identity): the keyboard on
// one of its controls stays in the row made anew for the same key, on the control in its place.
void markRow(QWidget* row, const QString& key);

// A control's place under a part of a page (its kind, names and text, and how many so alike come
// before it there, counted in the order they were made), so that the control made anew in its
// place is found again after the page is built anew.
struct Spot {
  const QMetaObject* kind = nullptr;
  QString objectName, name, text;
  qsizetype at = 0;
  qsizetype atNamed = 0;  // counting every control of its kind and object name
  bool keyboard = false;  // whether the keyboard, not a click, had put the focus there
  QString row;            // the key of the marked row it stands in, if any
  qsizetype rowAt = 0;    // its place among that row's controls
  static Spot of(QWidget* control, QWidget* within);
  // Whether `w` is so alike: the same kind, object name, accessible name and text, or only the
  // same kind and object name.
  bool like(const QWidget* w, bool byObjectName = false) const;
  // The control at this spot under `page`, leaving out what is under `old`; null when none is.
  QWidget* in(QWidget* page, QWidget* old = nullptr) const;
};
// Once the event loop has run, gives the focus to the control at `spot` under `page`, leaving out
// what is under `old`; when that control is gone or cannot take it, the keyboard goes to the
// page's first control (only when the keyboard had put it there).
void restoreLater(QWidget* page, const Spot& spot, QWidget* old = nullptr);

// Keeps the keyboard where it was while a screen builds its page anew: when the focus is inside
// `oldBody`, the control of the same kind, name and place in the body that replaces it under
// `page` gets it back once the new body is in.
void keepAcross(QWidget* oldBody, QWidget* page);
}  // namespace KeyFocus

namespace KeyNames {
// Makes `w` a figure that reads a value on a scale (a gauge, a score): assistive technologies
// hear `name`, the value from `min` to `max`, and `text`, the value as the screen words it.
// Called again when the value changes.
void gauge(QWidget* w, const QString& name, double value, double min, double max, const QString& text);
// Makes `w`, a control the program draws, a check box to assistive technologies (`on`: ticked;
// its value reads "Coché" or "Décoché"). Called before its name is set, and again when it changes.
void checkBox(QWidget* w, bool on);
// Makes `w` one tab of a row of tabs (`shown`: the tab on view), called before its name is set.
void pageTab(QWidget* w, bool shown);
}  // namespace KeyNames

namespace KeyRows {
// Makes `row` a row of a list the keyboard uses: Tab reaches it (with the ring), Return or Space
// runs `toggle` (opens the details), Escape runs it while `isOpen` says the row is open, Up and
// Down go to the neighbouring row. `name` is what assistive technologies read (title, subtitle).
void make(QWidget* row, std::function<void()> toggle, std::function<bool()> isOpen, const QString& name);
// Whether `w` was made a row.
bool isRow(const QWidget* w);
}  // namespace KeyRows
