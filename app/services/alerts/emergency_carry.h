#pragma once

// An unanswered emergency outlives a change of session (a route back through the boot
// screen, a sign-in after a sign-out): what a departing session still hears of it is
// kept here, and the next main screen of the same account raises it with its alarm.
// The application's root, which outlives every session, keeps one and hands it to
// each main screen it makes.

#include "models/signals/signal_notification.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::services {

class EmergencyCarry final : public QObject {
    Q_OBJECT

public:
    // Acknowledgements remembered, so a page whose answer came first is not kept.
    static constexpr int kAnsweredMemory = 30;

    struct Carried {
        QString accountId;
        // The newest unanswered emergency, and the ordinary page that came behind it.
        std::optional<models::NotifySignalBroadcasted> emergency;
        std::optional<models::NotifySignalBroadcasted> waiting;
    };

    explicit EmergencyCarry(QObject* parent = nullptr);

    // A departing session of the account heard an emergency nobody here answered; it
    // replaces an older one (a newer emergency ends an older one on screen too).
    void carryEmergency(const QString& accountId, const models::NotifySignalBroadcasted& page);
    // An ordinary page the departing session heard: kept only behind a carried emergency.
    void carryWaiting(const QString& accountId, const models::NotifySignalBroadcasted& page);
    // An acknowledgement a departing session heard: what it answers is not carried.
    void answered(const models::NotifySignalAcknowledged& ack);
    bool isAnswered(const QString& signalId) const;

    bool holds() const { return _carried.emergency || _carried.waiting; }
    // What is carried for the account, handed over once; nothing for another account,
    // whose session never sees it (it is dropped).
    std::optional<Carried> take(const QString& accountId);

signals:
    // Something was carried: a main screen on screen takes it at once.
    void carried();
    // A departing session heard an acknowledgement: a page handed over may be answered.
    void acknowledged(const models::NotifySignalAcknowledged& ack);

private:
    Carried _carried;
    QStringList _answered;  // oldest first
};

}  // namespace corvane::services
