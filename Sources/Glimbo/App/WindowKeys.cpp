/*
 * Binds key sequences to actions on one window, merging the platform's standard keys with a fixed
 * fallback.
 */
#include "App/WindowKeys.h"

#include <QCoreApplication>
#include <QShortcut>
#include <QWidget>

namespace WindowKeys {

QList<QKeySequence> keysFor(QKeySequence::StandardKey standard, const QKeySequence& fallback) {
  QList<QKeySequence> keys = QKeySequence::keyBindings(standard);
  // Added only when missing: where the platform already gives Ctrl+W for Close, it is listed once.
  if (!keys.contains(fallback)) keys << fallback;
  return keys;
}

void add(QWidget* window, const QList<QKeySequence>& keys, std::function<void()> action) {
  auto* shortcut = new QShortcut(window);
  shortcut->setKeys(keys);
  shortcut->setContext(Qt::WindowShortcut);
  // With the window as context, the connection ends when it is destroyed.
  QObject::connect(shortcut, &QShortcut::activated, window, std::move(action));
}

void addCloseAndQuit(QWidget* window) {
  add(window, keysFor(QKeySequence::Close, QKeySequence(Qt::CTRL | Qt::Key_W)), [window] { window->close(); });
  add(window, keysFor(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)), [] { QCoreApplication::quit(); });
}

}  // namespace WindowKeys
