#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <xcb/xcb.h>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace corvane::x11test {

// Watches an X server through its own connection, apart from Qt's, so a test
// sees what the server and the window manager really hold. Waits are driven by
// PropertyNotify events read through a socket notifier.
class X11Observer final : public QObject {
    Q_OBJECT

public:
    // Null (with the reason in `why`) when no X server answers.
    static std::unique_ptr<X11Observer> connect(QString* why);
    ~X11Observer() override;

    xcb_window_t root() const { return _root; }
    xcb_atom_t atom(const char* name);

    // Reports property changes on the window from now on.
    void watch(xcb_window_t window);
    // The property's values as 32-bit items (atoms, windows, cardinals); empty when unset.
    QList<quint32> values(xcb_window_t window, xcb_atom_t property);
    xcb_window_t activeWindow();
    xcb_window_t inputFocus();
    // The window manager's advertised hints (_NET_SUPPORTED).
    bool wmSupports(const char* hint);

    // A plain top-level window of our own, mapped and managed by the window manager.
    xcb_window_t createManagedWindow(const char* title);
    // Asks the window manager to activate the window as a pager would.
    void requestActivation(xcb_window_t window);

    // True once the condition holds; it is looked at again after each property change.
    bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
    // Returns once the window manager has handled every request the server got
    // before this call: it answers a frame-extents request in order.
    bool windowManagerBarrier(int timeoutMs = 10000);

signals:
    void propertyChanged();

private:
    explicit X11Observer(xcb_connection_t* connection, int screen);
    int drain();
    void sendToRoot(xcb_window_t window, xcb_atom_t type, std::initializer_list<quint32> data);

    xcb_connection_t* _connection = nullptr;
    xcb_window_t _root = XCB_WINDOW_NONE;
    QSocketNotifier* _notifier = nullptr;
    QHash<QByteArray, xcb_atom_t> _atoms;
    QList<xcb_window_t> _ownWindows;
    xcb_window_t _barrierWindow = XCB_WINDOW_NONE;
    int _barrierAnswers = 0;
};

}  // namespace corvane::x11test
