/*
 * Filters offered lines and keeps the accepted ones with their time in a bounded queue. offer()
 * counts a line, asks the filter, then stamps and appends it. entries() copies the queue out in
 * reverse, so the stored order stays oldest first.
 */
#include "services/app/diagnostic_log.h"

#include <array>

namespace corvane::services {

namespace {

// Tried in this order; a trailing blank or colon belongs to the prefix.
constexpr std::array<const char*, 26> kPrefixes = {
    "Connecting to ",
    "CONNECTED (",
    "CONNECT FAILED",
    "onclose:",
    "onreconnecting:",
    "onreconnected:",
    "Disconnected.",
    "Session token EXPIRED",
    "NotifyConnectionCreated",
    "NotifyDeviceChanged",
    "NotifyDeviceSignedIn",
    "RegisterDevice ",
    "SignInDevice ",
    "Device registration ",
    "Device already registered",
    "telemetry ",
    "reconnect re-seed",
    "channelItems skipped",
    "querySignalList skipped",
    "mainLayout",
    "emergencyLayout",
    "layoutForChannel",
    "Loaded ",
    "Ack skipped:",
    "Acknowledging signal ",
    "Ack POST ",
};

}  // namespace

bool retainConnectionDiagnostics(const QString& line) {
    // Tested before the prefixes, so a quote anywhere rejects even a line that starts with "Loaded
    // ".
    if (line.contains(QLatin1Char('"'))) return false;
    for (const char* prefix : kPrefixes) {
        if (line.startsWith(QLatin1String(prefix), Qt::CaseSensitive)) return true;
    }
    return false;
}

QString DiagnosticLogEntry::toString() const {
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char(' ') + text;
}

// An empty clock or filter would throw when called, so a default takes its place here.
DiagnosticLog::DiagnosticLog(Clock clock, Filter filter)
    : _clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      _filter(filter ? std::move(filter) : Filter(retainConnectionDiagnostics)) {}

void DiagnosticLog::offer(const QString& line) {
    ++_offered;
    if (!_filter(line)) return;
    // Includes lines dropped since: after 301 accepted lines this is 301 while the queue holds
    // 300.
    ++_accepted;
    _entries.push_back(DiagnosticLogEntry{_clock(), line});
    while (_entries.size() > static_cast<std::size_t>(kCapacity)) _entries.pop_front();
}

QList<DiagnosticLogEntry> DiagnosticLog::entries() const {
    QList<DiagnosticLogEntry> newestFirst;
    newestFirst.reserve(static_cast<qsizetype>(_entries.size()));
    for (auto it = _entries.rbegin(); it != _entries.rend(); ++it) newestFirst.append(*it);
    return newestFirst;
}

}  // namespace corvane::services
