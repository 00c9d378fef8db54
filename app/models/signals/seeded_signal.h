#pragma once

// One entry of the signal-list (history) answer: a page and whether it was
// acknowledged. The answer's camelCase keys are matched exactly.

#include "models/core/json_read.h"
#include "models/signals/signal_notification.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::models {

class SeededSignal {
public:
    SeededSignal() = default;
    SeededSignal(NotifySignalBroadcasted signal, bool acknowledged, QString ackedBy)
        : _signal(std::move(signal)), _acknowledged(acknowledged), _ackedBy(std::move(ackedBy)) {}

    static SeededSignal fromSignalListItem(const Json& item);

    const NotifySignalBroadcasted& signal() const { return _signal; }
    bool acknowledged() const { return _acknowledged; }
    // The acknowledging device's name; empty when the answer gives none.
    const QString& ackedBy() const { return _ackedBy; }

private:
    NotifySignalBroadcasted _signal;
    bool _acknowledged = false;
    QString _ackedBy;
};

// The entries of the answer's "items" (else "Items") list; anything else gives none.
QList<SeededSignal> parseSignalListItems(const Json& answer);

// The whole answer: its entries, and the backend's clock as it answered ("serverTime",
// beyond the wire's keys; none when the backend does not say).
struct SignalListAnswer {
    QList<SeededSignal> items;
    std::optional<Timestamp> serverTime;
};
SignalListAnswer parseSignalListAnswer(const Json& answer);
// The composed items of a history entry ("sortOrder", "value", "sound", "tag").
QList<notifications::LayoutItem> composedItems(const Json* value);

}  // namespace corvane::models
