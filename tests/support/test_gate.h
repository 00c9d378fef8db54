#pragma once

#include <QObject>
#include <QTimer>

namespace corvane::testing {

// Lets a test decide when work waiting on it goes on: `opened` fires at once
// (open) or on the next turn of the event loop (openSoon), as often as asked.
class TestGate final : public QObject {
    Q_OBJECT
public:
    // Whether it has fired at least once: work that asks late does not wait.
    bool isOpen() const { return _open; }
    void open() {
        _open = true;
        emit opened();
    }
    void openSoon() {
        QTimer::singleShot(0, this, [this] { open(); });
    }

signals:
    void opened();

private:
    bool _open = false;
};

}  // namespace corvane::testing
