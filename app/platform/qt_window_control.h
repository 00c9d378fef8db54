#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWindow>

namespace corvane::platform {

// The window-control service over the native window. It reads the state from the
// window itself, so it reports always-on-top exactly when the window floats,
// whoever put it there. Bounds are the window's outer (frame) bounds.
class QtWindowControl final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kServiceName = "window_control";

    // `widget`, when given, is the top-level widget the window belongs to: its
    // size, position, minimum size and visibility are set through it (by
    // property), since a widget window keeps its own geometry over the native one.
    explicit QtWindowControl(QWindow* window, QObject* parent = nullptr, QObject* widget = nullptr);

    bool hasWindow() const { return !_window.isNull(); }

    bool isAlwaysOnTop() const;
    bool isMinimized() const;
    bool isFocused() const;
    bool isMaximized() const;
    bool isFullScreen() const;

    QRectF frameBounds() const;
    void setOuterSize(QSizeF size);
    void setOuterPosition(QPointF topLeft);
    void setMinimumSize(QSizeF size);
    void setFrameless(bool frameless);
    void setTitle(const QString& title);

    void unmaximize();
    void leaveFullScreen();
    void restore();
    void centerOnScreen();
    void show();
    void focus();
    void showAndFocus();
    // False when the platform cannot move the window by the pointer.
    bool startDragging();

    // While set, closing the window is refused.
    void setPreventClose(bool prevent) { _preventClose = prevent; }
    bool preventsClose() const { return _preventClose; }

signals:
    void moved();
    void resized();
    void closing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWindow> _window;
    QPointer<QObject> _widget;
    bool _preventClose = false;
};

}  // namespace corvane::platform
