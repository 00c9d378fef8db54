#pragma once

#include "models/signals/signal_notification.h"

#include <QMap>
#include <QString>

namespace corvane::services {

// What one desktop toast says.
struct ToastContent {
    QString title;
    QString body;

    friend bool operator==(const ToastContent&, const ToastContent&) = default;
    // "ToastContent(title: …, body: …)"
    QString toString() const;
};

// The toast for an arriving page: the first of its channels with a non-blank
// name, and the page's trimmed message when `withMessage` and not empty.
ToastContent composeToast(const models::NotifySignalBroadcasted& signal, const QMap<QString, QString>& channelNames,
                          bool isEmergency, bool withMessage);

}  // namespace corvane::services
