/*
 * Sends the root window a _NET_WM_STATE client message, the way a window manager is asked to
 * change the state of a window. The request goes one way: true means it was sent, not that the
 * window manager followed it.
 */
#include "x11_desktop_state.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

namespace corvane::runner {
namespace {

// Waits for the server's answer. The 0 passed as only_if_exists lets the server create a missing
// atom. The caller owns the reply, so the atom is copied out before the free.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t atom = reply->atom;
    free(reply);
    return atom;
}

}  // namespace

bool setOnAllDesktops(QWindow* window, bool on) {
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return false;
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t state = internAtom(connection, "_NET_WM_STATE");
    const xcb_atom_t sticky = internAtom(connection, "_NET_WM_STATE_STICKY");
    if (state == XCB_ATOM_NONE || sticky == XCB_ATOM_NONE) return false;

    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // Zeroed at the start, so data32[2], the slot for a second property, stays 0 and only the
    // sticky state changes.
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window->winId());
    event.type = state;
    event.data.data32[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
    event.data.data32[1] = sticky;
    event.data.data32[3] = 1;  // source: a normal application
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // xcb buffers requests, so without the flush the message could wait for some later one.
    xcb_flush(connection);
    return true;
}

}  // namespace corvane::runner
