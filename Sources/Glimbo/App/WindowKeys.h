#pragma once
// The desktop's keys for a window's own commands (close, quit, settings…), attached to one window.
#include <QKeySequence>
#include <QList>
#include <functional>

class QWidget;

namespace WindowKeys {
// The desktop's key for `standard`, with `fallback` added where the platform names none or another.
QList<QKeySequence> keysFor(QKeySequence::StandardKey standard, const QKeySequence& fallback);
// Runs `action` when one of `keys` is pressed anywhere in `window`.
void add(QWidget* window, const QList<QKeySequence>& keys, std::function<void()> action);
// Ctrl+W closes `window` (the program stays in the tray) and Ctrl+Q quits the program.
void addCloseAndQuit(QWidget* window);
}  // namespace WindowKeys
