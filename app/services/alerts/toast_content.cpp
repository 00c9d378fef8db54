/*
 * Composes the title and body text of a toast from a page, looked-up channel names and two flags,
 * keeping no state between calls.
 */
#include "services/alerts/toast_content.h"

namespace corvane::services {

QString ToastContent::toString() const {
    return QStringLiteral("ToastContent(title: ") + title + QStringLiteral(", body: ") + body + QStringLiteral(")");
}

ToastContent composeToast(const models::NotifySignalBroadcasted& signal, const QMap<QString, QString>& channelNames,
                          bool isEmergency, bool withMessage) {
    QString channel;
    // The page's own channel order decides; an id that is unmapped or has a blank name is passed
    // over, so [a, b] with only b named gives b's name.
    for (const QString& id : signal.channels()) {
        const QString name = channelNames.value(id).trimmed();
        if (!name.isEmpty()) {
            channel = name;
            break;
        }
    }
    QString body = isEmergency ? QStringLiteral("Emergency signal") : QStringLiteral("New signal");
    if (!channel.isEmpty()) body += QStringLiteral(" on ") + channel;
    const QString message = signal.message().trimmed();
    // The message was trimmed first, so one of only spaces adds no dangling dash.
    if (withMessage && !message.isEmpty()) body += QStringLiteral(" — ") + message;
    const QString title = isEmergency ? QStringLiteral("Corvane — EMERGENCY") : QStringLiteral("Corvane");
    return {title, body};
}

}  // namespace corvane::services
