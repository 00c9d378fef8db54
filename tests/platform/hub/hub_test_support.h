// Helpers for hub tests: every log line written while a capture lives, a start
// that reports its failure instead of throwing, and the hub address of the local backend.
#pragma once

#include "platform/hub/hub_connection.h"
#include "platform/hub/hub_negotiation.h"
#include "support/wait_until.h"

#include <QCoroTask>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QUrl>

#include <exception>

namespace corvane::platform::testing {

class LogCapture {
public:
    LogCapture() {
        _lines = &_collected;
        _previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(_previous);
        _lines = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // "category: text" for every line.
    const QStringList& lines() const { return _collected; }
    bool anyContains(const QString& text) const {
        for (const QString& line : _collected)
            if (line.contains(text)) return true;
        return false;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (_lines)
            _lines->append(QString::fromLatin1(context.category ? context.category : "default") + QStringLiteral(": ") +
                           text);
    }
    static inline QStringList* _lines = nullptr;
    QStringList _collected;
    QtMessageHandler _previous = nullptr;
};

// A task's failure as a value (a task cannot give an exception_ptr itself).
struct Outcome {
    std::exception_ptr error;
    explicit operator bool() const { return static_cast<bool>(error); }
};

// QCoro::waitFor never returns when the task throws, so the failure comes back as a value.
inline QCoro::Task<Outcome> tryStart(HubConnection& connection) {
    Outcome outcome;
    try {
        co_await connection.start();
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// Collects the first argument of every "ReceiveMessage" the connection hands over.
class Inbox : public QObject {
    Q_OBJECT
public:
    void take(const models::Json& arguments) {
        texts.append(arguments.empty() ? QString() : models::textOf(&arguments[0]));
        emit arrived();
    }
    // Waits until at least `count` arrived.
    bool waitFor(qsizetype count) {
        return corvane::testing::waitUntil([&] { return texts.size() >= count; });
    }
    QStringList texts;

signals:
    void arrived();
};

inline QUrl hubUrl(const QString& base, const QString& identity) {
    QUrl url(base + QStringLiteral("/messagehub"));
    url.setQuery(QStringLiteral("identity=") + encodeQueryValue(identity), QUrl::StrictMode);
    return url;
}

}  // namespace corvane::platform::testing
