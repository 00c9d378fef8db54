#pragma once

// While a screen holds its window (the emergency takeover), nothing opens over it,
// whatever started it and whenever its answer comes: a dialog shown through
// `showDialog` and a bottom sheet wait, unseen, until the hold ends; the snack bars
// wait in their queue (a timed bar is dropped); any other popup, menu or dialog
// window of the window that shows meanwhile is closed at once. The navigator owns
// the hold of its window and refuses every route change that would leave the holder.
// A screen that has left its navigator's stack takes no hold.

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace corvane::ui {

class OverlayHold final : public QObject {
    Q_OBJECT

public:
    // Holds the window that `anchor` lies in.
    explicit OverlayHold(QWidget* anchor);
    ~OverlayHold() override;

    // The hold of the navigator at or above the widget, or else of the first one
    // inside it (a window's root, which holds the navigator); null without one.
    static OverlayHold* of(const QWidget* widget);

    // The screen holds the window, or lets go of it; a destroyed screen lets go. A screen
    // that has left its navigator's stack is refused: false, nothing held.
    bool setHolding(QWidget* screen, bool holding);
    bool held() const { return _held; }
    // The screen shows a page that waited behind the emergency just answered: route
    // changes that waited for the answer wait on until it goes (so it is seen), but
    // nothing is refused and overlays open. A destroyed screen stops.
    void setLingering(QWidget* screen, bool lingering);
    bool lingering() const;
    // Whether route changes that wait for the routes (Navigator::whenRoutesFree) still wait.
    bool routesWait() const { return _held || lingering(); }

    // The navigator tells which screens left its stack (popped, replaced or removed; they
    // still slide away) and which came (back) onto it. A screen that left holds nothing.
    void screenLeft(QWidget* screen);
    void screenEntered(QWidget* screen);
    bool hasLeft(const QWidget* screen) const;
    // Whether this screen is one that holds the window.
    bool holds(const QWidget* screen) const;
    // How many times the window has been taken (each emergency that began).
    int holds() const { return _holds; }

    // Whether a wait for the hold also waits while a screen lingers (route changes do).
    enum class Linger { ignore, waitToo };

    // Completes with true once nothing holds the window (at once when nothing does,
    // or without a hold), on a later turn of the event loop than the release; false
    // when `waiter` or the hold is destroyed first.
    static QCoro::Task<bool> whenFree(QPointer<OverlayHold> hold, QPointer<QObject> waiter,
                                      Linger linger = Linger::ignore);

    // Whether the widget is the window or was opened from it (a popup or a dialog is a
    // window of its own whose parent lies inside the window that opened it).
    static bool openedFrom(const QWidget* widget, const QWidget* window);

signals:
    void heldChanged(bool held);
    void lingeringChanged(bool lingering);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _update();
    void _updateLingering();

    QPointer<QWidget> _anchor;
    QList<QPointer<QWidget>> _holders;
    QList<QPointer<QWidget>> _lingerers;
    QList<QPointer<QWidget>> _left;
    bool _lingering = false;
    bool _held = false;
    int _holds = 0;
};

}  // namespace corvane::ui
