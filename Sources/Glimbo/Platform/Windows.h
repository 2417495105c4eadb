#pragma once
// Other applications' windows, as the window manager knows them, for the polite quit.
#include <QList>
#include <QtGlobal>

namespace Platform {
struct WindowRef {
  quint64 id = 0;
  qint64 pid = 0;  // the process the window says it belongs to
  bool operator==(const WindowRef&) const = default;
};
// The windows the window manager manages (_NET_CLIENT_LIST) with their _NET_WM_PID. Empty where
// none can be reached: no X display (a Wayland session's own windows, a machine without display).
QList<WindowRef> managedWindows();
// Asks the window manager to close the window as its close button does (_NET_CLOSE_WINDOW), so
// the application may ask to save first. False when the request could not be sent.
bool closeWindow(quint64 id);
}  // namespace Platform
