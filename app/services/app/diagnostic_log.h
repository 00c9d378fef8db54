#pragma once

// The recent lines of the connection's story, kept in memory for the network
// health screen. Lines outside that story, and lines holding a double quote,
// are counted but not kept.

#include <QDateTime>
#include <QList>
#include <QString>

#include <deque>
#include <functional>

namespace corvane::services {

// Whether a line belongs to the connection's story: it holds no double quote and
// begins with one of the fixed connection prefixes (case included).
bool retainConnectionDiagnostics(const QString& line);

struct DiagnosticLogEntry {
    QDateTime time;  // local wall-clock time when kept
    QString text;

    // Local ISO-8601 date and time without zone, milliseconds always, then a blank and the line.
    QString toString() const;
};

class DiagnosticLog {
public:
    using Clock = std::function<QDateTime()>;
    using Filter = std::function<bool(const QString&)>;

    // Bounded so memory stays fixed however long the application runs.
    static constexpr int kCapacity = 300;

    explicit DiagnosticLog(Clock clock = {}, Filter filter = {});

    void offer(const QString& line);

    // The kept entries, newest first.
    QList<DiagnosticLogEntry> entries() const;
    qint64 offered() const { return _offered; }
    qint64 accepted() const { return _accepted; }

private:
    Clock _clock;
    Filter _filter;
    std::deque<DiagnosticLogEntry> _entries;  // oldest first
    qint64 _offered = 0;
    qint64 _accepted = 0;
};

}  // namespace corvane::services
