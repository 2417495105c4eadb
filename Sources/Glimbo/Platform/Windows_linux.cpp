/*
 * Lists the managed windows with their process ids and asks for one to be closed, speaking X11
 * directly through XCB. Each public function opens its own Connection, checks ok() before any
 * request, resolves the atoms it needs by name, and disconnects when the Connection goes out of
 * scope. With no usable display, the list is empty and a close request is refused.
 */
#include <xcb/xcb.h>

#include <QByteArray>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Platform/Windows.h"

namespace Platform {
namespace {
// One short-lived connection per request: the program's own display connection (if any) belongs
// to its interface thread, and these calls are rare.
struct Connection {
  xcb_connection_t* c = nullptr;
  xcb_window_t root = 0;
  Connection() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return;
    int screen = 0;
    c = xcb_connect(nullptr, &screen);
    if (xcb_connection_has_error(c)) return;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The display string may name a screen other than the first, so its root is reached by
    // stepping through the list. If the list ends early, root stays 0 and ok() is false.
    for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
    if (it.rem) root = it.data->root;
  }
  ~Connection() {
    // XCB returns an object even for a failed connection, and it still has to be released.
    if (c) xcb_disconnect(c);
  }
  bool ok() const { return c && !xcb_connection_has_error(c) && root != 0; }

  xcb_atom_t atom(const char* name) const {
    // The 1 asks for an existing atom only, so a name nobody has registered gives XCB_ATOM_NONE
    // instead of being created.
    const xcb_intern_atom_cookie_t ck = xcb_intern_atom(c, 1, uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(xcb_intern_atom_reply(c, ck, nullptr), &std::free);
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
  }

  // A property of 32-bit values; empty when absent or of another kind.
  QList<quint32> cardinals(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, quint32 max) const {
    QList<quint32> out;
    const xcb_get_property_cookie_t ck = xcb_get_property(c, 0, w, property, type, 0, max);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(xcb_get_property_reply(c, ck, nullptr), &std::free);
    if (!r || r->format != 32 || r->type != type) return out;
    // The length is in bytes: 12 bytes are 3 values.
    const int n = xcb_get_property_value_length(r.get()) / 4;
    const auto* v = static_cast<const quint32*>(xcb_get_property_value(r.get()));
    for (int i = 0; i < n; ++i) out << v[i];
    return out;
  }
};
}  // namespace

QList<WindowRef> managedWindows() {
  QList<WindowRef> out;
  Connection x;
  if (!x.ok()) return out;
  const xcb_atom_t list = x.atom("_NET_CLIENT_LIST"), pidAtom = x.atom("_NET_WM_PID");
  if (list == XCB_ATOM_NONE || pidAtom == XCB_ATOM_NONE) return out;
  for (const quint32 w : x.cardinals(x.root, list, XCB_ATOM_WINDOW, 65536)) {
    const QList<quint32> pid = x.cardinals(w, pidAtom, XCB_ATOM_CARDINAL, 1);
    // Windows that state no process id, or 0, are left out.
    if (!pid.isEmpty() && pid.first() > 0) out << WindowRef{w, qint64(pid.first())};
  }
  return out;
}

bool closeWindow(quint64 id) {
  Connection x;
  // X window ids have 32 bits, so a larger id would be cut down to some other window's.
  if (!x.ok() || id == 0 || id > 0xFFFFFFFFu) return false;
  const xcb_atom_t close = x.atom("_NET_CLOSE_WINDOW");
  if (close == XCB_ATOM_NONE) return false;
  xcb_client_message_event_t ev;
  std::memset(&ev, 0, sizeof ev);
  ev.response_type = XCB_CLIENT_MESSAGE;
  ev.format = 32;
  ev.window = xcb_window_t(id);
  ev.type = close;
  ev.data.data32[0] = XCB_CURRENT_TIME;
  ev.data.data32[1] = 2;  // source indication: a pager or tool acting for the user
  // The message goes to the root window with these two masks because that is where a window
  // manager listens. Success means the server accepted it, not that the window closed.
  const xcb_void_cookie_t ck = xcb_send_event_checked(
      x.c, 0, x.root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, reinterpret_cast<const char*>(&ev));
  std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> err(xcb_request_check(x.c, ck), &std::free);
  return !err;
}
}  // namespace Platform
