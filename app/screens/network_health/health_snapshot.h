#pragma once

// What the network health screen shows, read once per redraw from the live
// objects, and the texts built from it: the card rows and the copied report.

#include "screens/network_health/network_verdict.h"
#include "services/app/diagnostic_log.h"
#include "services/lan/lan_peer_table.h"
#include "services/stores/refusal_record_store.h"
#include "ui/theme/text_styles.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::screens {

using HealthRow = QPair<QString, QString>;

struct HealthSnapshot {
    QDateTime now;
    services::PageConnectionState state = services::PageConnectionState::idle;
    int level = 0;
    int drops = 0;
    bool longOutage = false;
    bool outageTimerArmed = false;
    std::optional<QString> deviceId;
    std::optional<QString> accountId;
    std::optional<QString> connectionId;
    std::optional<QString> tenantId;
    qint64 offered = 0;
    qint64 accepted = 0;
    int retainedNow = 0;
    // The log as last refreshed, newest first.
    QList<services::DiagnosticLogEntry> held;
    NetworkVerdict verdict;
};

struct LanSnapshot {
    bool hasTransport = false;
    QList<int> keyIds;
    QList<services::LanPeer> peers;
    QSet<QString> connected;
    QSet<QString> untrusted;
    int otherKeyFrames = 0;
    bool inboundNeverAccepted = false;
    bool offOnDevice = false;

    // A trusted peer is connected and some peer has reached this computer.
    bool pathAlive() const;
};

struct LanNote {
    QString text;
    ui::TextStyle style = ui::TextStyle::small;
};

// Hours, minutes and seconds of the local time, two digits each.
QString hhmmss(const QDateTime& time);
// Local ISO-8601 without zone, milliseconds always.
QString isoLocal(const QDateTime& time);

QList<HealthRow> connectionRows(const HealthSnapshot& s);
QList<HealthRow> identityRows(const HealthSnapshot& s);
QList<HealthRow> diagnosticRows(const HealthSnapshot& s);
QList<HealthRow> refusalRows(const services::RefusalRecord& record);
// One line per kept refusal, newest first.
QStringList refusalLines(const services::RefusalRecord& record);
QList<HealthRow> lanRows(const LanSnapshot& lan);
QList<LanNote> lanNotes(const LanSnapshot& lan);

// The plain-text report the screen copies; carries neither refusals nor peers.
QString buildReport(const HealthSnapshot& s);

}  // namespace corvane::screens
