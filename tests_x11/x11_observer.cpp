/*
 * Talks to the X server through xcb to read properties, send requests to the window manager and
 * wait for the effects. Questions such as values() and inputFocus() are blocking round trips,
 * while property changes arrive as events that drain() collects and turns into propertyChanged().
 * waitUntil() ties the two together by asking its condition again after each batch of changes.
 * windowManagerBarrier() builds on it by sending a request and waiting until drain() has counted
 * the answer.
 */
#include "x11_observer.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QSocketNotifier>

#include <cstdlib>
#include <cstring>

namespace corvane::x11test {
namespace {

// xcb hands out malloc'ed replies and events.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbPtr = std::unique_ptr<T, FreeDeleter>;

}  // namespace

std::unique_ptr<X11Observer> X11Observer::connect(QString* why) {
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screen);
    // xcb_connect() returns a connection object even when it fails, so the error has to be asked
    // for, and the failed object still has to be released with xcb_disconnect().
    if (const int error = xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        if (why)
            *why = QStringLiteral("no X server on DISPLAY=\"%1\" (xcb error %2)")
                       .arg(qEnvironmentVariable("DISPLAY"))
                       .arg(error);
        return nullptr;
    }
    // The constructor is private, which std::make_unique could not reach.
    return std::unique_ptr<X11Observer>(new X11Observer(connection, screen));
}

X11Observer::X11Observer(xcb_connection_t* connection, int screen) : _connection(connection) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(_connection));
    // Roots are found by stepping through the screens: for screen 1 the iterator advances once.
    // The check on rem stops it from running past the list.
    for (int i = 0; i < screen && it.rem > 0; ++i) xcb_screen_next(&it);
    _root = it.data->root;
    _notifier = new QSocketNotifier(xcb_get_file_descriptor(_connection), QSocketNotifier::Read, this);
    QObject::connect(_notifier, &QSocketNotifier::activated, this, [this] { drain(); });
}

X11Observer::~X11Observer() {
    // The notifier watches the connection's descriptor, so it goes before xcb_disconnect() closes
    // that descriptor. Left to QObject, it would be deleted only after this body had finished.
    delete _notifier;
    for (xcb_window_t window : _ownWindows) xcb_destroy_window(_connection, window);
    xcb_disconnect(_connection);
}

xcb_atom_t X11Observer::atom(const char* name) {
    const auto known = _atoms.constFind(QByteArray(name));
    if (known != _atoms.constEnd()) return *known;
    const auto cookie = xcb_intern_atom(_connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(_connection, cookie, nullptr));
    // A failed lookup is not stored, so a later call asks the server again.
    if (!reply) return XCB_ATOM_NONE;
    _atoms.insert(QByteArray(name), reply->atom);
    return reply->atom;
}

void X11Observer::watch(xcb_window_t window) {
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The mask replaces what this connection had selected on the window before; the selections of
    // other clients, such as Qt, stay as they are.
    xcb_change_window_attributes(_connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(_connection);
}

QList<quint32> X11Observer::values(xcb_window_t window, xcb_atom_t property) {
    // Enough for any state or client list a test session holds.
    constexpr uint32_t kMaxItems = 1024;
    // The length is counted in 4-byte units, so 1024 asks for up to 4096 bytes.
    const auto cookie = xcb_get_property(_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, kMaxItems);
    XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(_connection, cookie, nullptr));
    QList<quint32> out;
    // A missing property comes back with format 0, and so ends up as an empty list, just like a
    // failed request or items of another size.
    if (!reply || reply->format != 32) return out;
    const auto* data = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
    // xcb gives the length in bytes: 12 bytes hold 3 items.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i) out.append(data[i]);
    return out;
}

xcb_window_t X11Observer::activeWindow() {
    const QList<quint32> active = values(_root, atom("_NET_ACTIVE_WINDOW"));
    return active.isEmpty() ? xcb_window_t(XCB_WINDOW_NONE) : active.first();
}

xcb_window_t X11Observer::inputFocus() {
    XcbPtr<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(_connection, xcb_get_input_focus(_connection), nullptr));
    return reply ? reply->focus : xcb_window_t(XCB_WINDOW_NONE);
}

bool X11Observer::wmSupports(const char* hint) { return values(_root, atom("_NET_SUPPORTED")).contains(atom(hint)); }

xcb_window_t X11Observer::createManagedWindow(const char* title) {
    const xcb_window_t window = xcb_generate_id(_connection);
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Property events are selected at creation, so changes the window manager makes while taking
    // the window are noticed without a call to watch().
    xcb_create_window(_connection, XCB_COPY_FROM_PARENT, window, _root, 700, 400, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    _ownWindows.append(window);
    xcb_change_property(_connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(std::strlen(title)), title);
    xcb_map_window(_connection, window);
    xcb_flush(_connection);
    return window;
}

void X11Observer::requestActivation(xcb_window_t window) {
    // Source 2 (pager) with the current time: a request the window manager grants.
    sendToRoot(window, atom("_NET_ACTIVE_WINDOW"), {2, XCB_CURRENT_TIME, XCB_WINDOW_NONE});
}

void X11Observer::sendToRoot(xcb_window_t window, xcb_atom_t type, std::initializer_list<quint32> data) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    int i = 0;
    // A client message holds five 32-bit items, so callers may pass at most five; those not given
    // stay 0 from the initialisation above.
    for (quint32 value : data) event.data.data32[i++] = value;
    // A window manager selects substructure redirection on the root window, and this mask makes
    // the server deliver the message there.
    xcb_send_event(_connection, 0, _root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(_connection);
}

bool X11Observer::waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    // The spy exists before the condition is first tested. wait() runs the Qt event loop, so the
    // application's own windows keep working meanwhile.
    QSignalSpy changed(this, &X11Observer::propertyChanged);
    for (;;) {
        if (condition()) return true;
        // The condition's own round trips may have pulled events into xcb's
        // queue, where the socket notifier never sees them.
        if (drain() > 0) continue;
        const qint64 left = deadline.remainingTime();
        // The wait gets only the time still left: after 4000 of 10000 ms, at most 6000. When that
        // runs out the condition is tested one last time, so a change that came late still counts.
        if (left <= 0 || !changed.wait(int(left))) return condition();
    }
}

bool X11Observer::windowManagerBarrier(int timeoutMs) {
    if (_barrierWindow == XCB_WINDOW_NONE) {
        // Never mapped: the window manager only writes its frame extents on request.
        _barrierWindow = xcb_generate_id(_connection);
        const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(_connection, XCB_COPY_FROM_PARENT, _barrierWindow, _root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        _ownWindows.append(_barrierWindow);
    }
    // The counter is read before the request goes out, so an answer to an earlier barrier already
    // counted can't satisfy this one.
    const int before = _barrierAnswers;
    sendToRoot(_barrierWindow, atom("_NET_REQUEST_FRAME_EXTENTS"), {});
    return waitUntil([&] { return _barrierAnswers > before; }, timeoutMs);
}

int X11Observer::drain() {
    // Looked up before the loop, because atom() may need a round trip. Until the first barrier
    // there is no window whose answers could be counted.
    const xcb_atom_t frameExtents =
        _barrierWindow != XCB_WINDOW_NONE ? atom("_NET_FRAME_EXTENTS") : xcb_atom_t(XCB_ATOM_NONE);
    int changes = 0;
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(_connection)}) {
        // The top bit marks events sent by another client and is masked off before comparing.
        // Other kinds of events are dropped here and freed by their pointer.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        if (notify->window == _barrierWindow && notify->atom == frameExtents) ++_barrierAnswers;
        ++changes;
    }
    // A lost server leaves the socket readable for ever.
    if (xcb_connection_has_error(_connection)) _notifier->setEnabled(false);
    // One signal stands for the whole batch, however many changes were read.
    if (changes > 0) emit propertyChanged();
    return changes;
}

}  // namespace corvane::x11test
