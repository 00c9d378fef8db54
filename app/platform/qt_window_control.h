#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

namespace corvane::platform {

// The window-control service over the native window. It reads the state from the
// window itself, so it reports always-on-top exactly when the window floats,
// whoever put it there.
class QtWindowControl final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kServiceName = "window_control";

    explicit QtWindowControl(QWindow* window, QObject* parent = nullptr);

    bool isAlwaysOnTop() const;
    bool isMinimized() const;
    bool isFocused() const;

private:
    QPointer<QWindow> _window;
};

}  // namespace corvane::platform
