/*
 * Takes over Qt's message handler for its lifetime and puts the previous one back at the end.
 * Messages are stored and not passed on.
 */
#pragma once

// Collects the application's log lines while alive, for tests that check the
// exact console lines.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace corvane::testing {

class WindowLogCapture {
public:
    WindowLogCapture() {
        instance() = this;
        _previous = qInstallMessageHandler(&WindowLogCapture::handle);
    }
    ~WindowLogCapture() {
        qInstallMessageHandler(_previous);
        instance() = nullptr;
    }
    WindowLogCapture(const WindowLogCapture&) = delete;
    WindowLogCapture& operator=(const WindowLogCapture&) = delete;

    const QStringList& lines() const { return _lines; }
    bool contains(const QString& line) const { return _lines.contains(line); }
    int countStartingWith(const QString& prefix) const {
        int n = 0;
        for (const QString& l : _lines)
            if (l.startsWith(prefix)) ++n;
        return n;
    }

private:
    // Qt takes a plain function as handler, so this static pointer leads it to the live object.
    // There is one slot, so keep one capture alive at a time.
    static WindowLogCapture*& instance() {
        static WindowLogCapture* current = nullptr;
        return current;
    }
    static void handle(QtMsgType, const QMessageLogContext&, const QString& message) {
        if (instance()) instance()->_lines.append(message);
    }

    QStringList _lines;
    QtMessageHandler _previous = nullptr;
};

}  // namespace corvane::testing
