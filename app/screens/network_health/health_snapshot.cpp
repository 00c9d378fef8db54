/*
 * Turns captured state into the texts of the screen's cards and of the copied report. The row
 * builders read a HealthSnapshot, a LanSnapshot or a refusal record and return label and value
 * pairs in a fixed order, leaving their input unchanged. buildReport writes the connection,
 * identity and diagnostic values out again as plain lines with labels of its own, so a new value
 * has to be added in both places to appear in both. LanSnapshot::pathAlive supplies the LAN half
 * of the verdict.
 */
#include "screens/network_health/health_snapshot.h"

#include "services/app/diagnostic_log.h"

#include <QTimeZone>

#include <algorithm>

namespace corvane::screens {
namespace {

const QString kNotAvailable = QStringLiteral("not available");

QString yesNo(bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); }
QString trueFalse(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
// An empty string is treated like a missing value, so a card never shows a blank field.
QString orNotAvailable(const std::optional<QString>& value) {
    return value && !value->isEmpty() ? *value : kNotAvailable;
}
// Exactly kCapacity accepted lines are not an overflow; one more is.
bool overflowed(const HealthSnapshot& s) { return s.accepted > services::DiagnosticLog::kCapacity; }

}  // namespace

// With A and B connected and only A untrusted, B makes the path alive. If no peer has ever reached
// this computer the answer is no, even with a trusted peer connected. An empty connected set also
// gives no.
bool LanSnapshot::pathAlive() const {
    if (!hasTransport || inboundNeverAccepted) return false;
    for (const QString& address : connected)
        if (!untrusted.contains(address)) return true;
    return false;
}

QString hhmmss(const QDateTime& time) { return time.toLocalTime().toString(QStringLiteral("HH:mm:ss")); }

QString isoLocal(const QDateTime& time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QList<HealthRow> connectionRows(const HealthSnapshot& s) {
    return {
        {QStringLiteral("State"), connectionStateName(s.state)},
        {QStringLiteral("Instability level"), QString::number(s.level) + QStringLiteral(" of 5")},
        {QStringLiteral("Drops this session"), QString::number(s.drops)},
        {QStringLiteral("Long outage active"), yesNo(s.longOutage)},
        {QStringLiteral("Outage timer armed"), yesNo(s.outageTimerArmed)},
    };
}

QList<HealthRow> identityRows(const HealthSnapshot& s) {
    return {
        {QStringLiteral("Device"), orNotAvailable(s.deviceId)},
        {QStringLiteral("Account"), orNotAvailable(s.accountId)},
        {QStringLiteral("Connection"), orNotAvailable(s.connectionId)},
        {QStringLiteral("Tenant"), orNotAvailable(s.tenantId)},
    };
}

// The retained number is set against the log's capacity here, while buildReport sets it against
// the accepted lines.
QList<HealthRow> diagnosticRows(const HealthSnapshot& s) {
    return {
        {QStringLiteral("Offered"), QString::number(s.offered)},
        {QStringLiteral("Accepted"), QString::number(s.accepted)},
        {QStringLiteral("Retained"),
         QString::number(s.retainedNow) + QStringLiteral(" of ") + QString::number(services::DiagnosticLog::kCapacity)},
        {QStringLiteral("Overflowed"), yesNo(overflowed(s))},
    };
}

// Total is read from a field of its own, while Shown is the length of the recent list that
// refusalLines prints, so the two need not agree.
QList<HealthRow> refusalRows(const services::RefusalRecord& record) {
    return {
        {QStringLiteral("Total"), QString::number(record.total)},
        {QStringLiteral("Shown"), QString::number(record.recent.size()) + QStringLiteral(" of ") +
                                      QString::number(services::RefusalRecordStore::kRecentLimit)},
        {QStringLiteral("Window overflowed"), yesNo(record.hasOverflowed())},
        {QStringLiteral("In window"),
         QString::number(record.countInWindow(services::RefusalKind::casing)) + QStringLiteral(" casing, ") +
             QString::number(record.countInWindow(services::RefusalKind::mismatch)) + QStringLiteral(" refused")},
    };
}

QStringList refusalLines(const services::RefusalRecord& record) {
    QStringList lines;
    for (const services::RefusalEntry& entry : record.recent) {
        // The stored value is an instant in epoch milliseconds; hhmmss then moves it to local
        // time, so these lines read in the same zone as the log.
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(entry.at.msecs(), Qt::UTC);
        lines.append(hhmmss(at) + QStringLiteral("  ") +
                     (entry.kind.isEmpty() ? QStringLiteral("unknown") : entry.kind) + QStringLiteral("  queried ") +
                     entry.expectedChannelId + QStringLiteral("  carried ") + entry.actualChannelId +
                     QStringLiteral("  signal ") + entry.signalId);
    }
    return lines;
}

// Builds the card from top to bottom: the summary rows first, then either one state row or one row
// per peer. Frames on another key and untrusted peers get a row only when there are some, so the
// number of rows varies and the screen rebuilds this card instead of refilling it.
QList<HealthRow> lanRows(const LanSnapshot& lan) {
    if (!lan.hasTransport) return {{QStringLiteral("LAN path"), QStringLiteral("not active on this device")}};
    QList<HealthRow> rows;
    rows.append({QStringLiteral("Listening on"), QStringLiteral("49374")});
    // Sorted in a copy, because the snapshot is const; ids held as 7, 3 are shown as "3, 7".
    QList<int> ids = lan.keyIds;
    std::sort(ids.begin(), ids.end());
    QStringList idTexts;
    for (int id : ids) idTexts.append(QString::number(id));
    rows.append(
        {QStringLiteral("Keys held"), idTexts.isEmpty() ? QStringLiteral("none") : idTexts.join(QStringLiteral(", "))});
    if (lan.otherKeyFrames > 0)
        rows.append({QStringLiteral("Frames on another key"), QString::number(lan.otherKeyFrames)});
    rows.append({QStringLiteral("Peers discovered"), QString::number(lan.peers.size())});
    // Counts table entries whose address is connected, not the size of the connected set, so a
    // connected address without a peer entry is left out and the number cannot exceed the peers
    // discovered.
    const auto connectedPeers = std::count_if(lan.peers.begin(), lan.peers.end(), [&](const services::LanPeer& p) {
        return lan.connected.contains(p.address);
    });
    rows.append({QStringLiteral("Connected"), QString::number(connectedPeers)});
    if (!lan.untrusted.isEmpty()) rows.append({QStringLiteral("Not trusted"), QString::number(lan.untrusted.size())});
    // Being turned off takes precedence: the single peers are not listed even if the table holds
    // some, though the counts above still include them.
    if (lan.offOnDevice) {
        rows.append({QStringLiteral("State"), QStringLiteral("turned off on this device")});
    } else if (lan.peers.isEmpty()) {
        rows.append({QStringLiteral("State"), QStringLiteral("none seen, which is normal for one device")});
    } else {
        for (const services::LanPeer& peer : lan.peers) {
            // Untrusted is tested before connected, so an address in both sets reads as not
            // trusted, in line with pathAlive, which does not count it either.
            const QString state = lan.untrusted.contains(peer.address)   ? QStringLiteral("reachable, not trusted")
                                  : lan.connected.contains(peer.address) ? QStringLiteral("connected")
                                                                         : QStringLiteral("seen");
            rows.append({peer.address, state + QStringLiteral(" - ") + hhmmss(peer.seenAt)});
        }
    }
    return rows;
}

// The conditions are independent, so several notes can appear together, in this order. Without a
// transport there are none, since lanRows then already says that the path is not active.
QList<LanNote> lanNotes(const LanSnapshot& lan) {
    QList<LanNote> notes;
    if (!lan.hasTransport) return notes;
    if (lan.offOnDevice)
        notes.append(
            {QStringLiteral("Local network delivery is turned off on this device, so it will not find or answer "
                            "other Corvane devices here. Pages still arrive over the internet. Turning it on "
                            "again gives faster delivery and keeps working if the internet goes down."),
             ui::TextStyle::meta});
    // The same condition adds the "Frames on another key" row in lanRows, so the number and its
    // explanation appear together.
    if (lan.otherKeyFrames > 0)
        notes.append({QStringLiteral("Some devices here are on a different key generation. Each device picks up the "
                                     "account key when it signs in or checks in, and pages still arrive over the "
                                     "internet meanwhile."),
                      ui::TextStyle::small});
    if (!lan.untrusted.isEmpty())
        notes.append(
            {QStringLiteral("A peer that is reachable but not trusted holds a different key. Where the account "
                            "supports it, signing in again on this device picks up the current one."),
             ui::TextStyle::small});
    if (lan.inboundNeverAccepted)
        notes.append(
            {QStringLiteral("This computer can reach other Corvane devices, but none has reached it. Signals "
                            "from them may not arrive here, and a firewall on this computer is the usual cause."),
             ui::TextStyle::small});
    return notes;
}

// Everything comes from the one snapshot passed in, so the report describes a single moment apart
// from the log lines, which date from the last refresh. The empty strings in the list become the
// blank lines between sections.
QString buildReport(const HealthSnapshot& s) {
    QStringList lines{
        QStringLiteral("Corvane network health"),
        QStringLiteral("Captured ") + isoLocal(s.now),
        QString(),
        s.verdict.headline,
        s.verdict.detail,
        QString(),
        QStringLiteral("CONNECTION"),
        QStringLiteral("  state: ") + connectionStateName(s.state),
        QStringLiteral("  instability level: ") + QString::number(s.level) + QStringLiteral(" of 5"),
        QStringLiteral("  drops this session: ") + QString::number(s.drops),
        QStringLiteral("  long outage active: ") + trueFalse(s.longOutage),
        QStringLiteral("  outage timer armed: ") + trueFalse(s.outageTimerArmed),
        QString(),
        QStringLiteral("IDENTITY"),
        QStringLiteral("  device: ") + orNotAvailable(s.deviceId),
        QStringLiteral("  account: ") + orNotAvailable(s.accountId),
        QStringLiteral("  connection: ") + orNotAvailable(s.connectionId),
        QStringLiteral("  tenant: ") + orNotAvailable(s.tenantId),
        QString(),
        QStringLiteral("DIAGNOSTIC LINES"),
        QStringLiteral("  offered: ") + QString::number(s.offered),
        QStringLiteral("  retained: ") + QString::number(s.retainedNow) + QStringLiteral(" of ") +
            QString::number(s.accepted) + QStringLiteral(" accepted"),
        QStringLiteral("  overflowed: ") + trueFalse(overflowed(s)),
        QString(),
        QStringLiteral("LOG (newest first, as shown on screen)"),
    };
    // The held lines can lag behind the retained number printed above them. With 40 lines at the
    // last refresh and 3 kept since, the report says 43 retained and lists 40.
    for (const services::DiagnosticLogEntry& entry : s.held)
        lines.append(QStringLiteral("  ") + isoLocal(entry.time) + QStringLiteral("  ") + entry.text);
    QString report;
    // The newline follows each line, so the report also ends with one.
    for (const QString& line : lines) report += line + QLatin1Char('\n');
    return report;
}

}  // namespace corvane::screens
