#pragma once

// One entry of the signal-list (history) answer: a page and whether it was
// acknowledged. The answer's camelCase keys are matched exactly.

#include "models/core/json_read.h"
#include "models/signals/signal_notification.h"

#include <QList>
#include <QString>

namespace corvane::models {

class SeededSignal {
public:
    SeededSignal() = default;
    SeededSignal(NotifySignalBroadcasted signal, bool acknowledged, QString ackedBy)
        : signal_(std::move(signal)), acknowledged_(acknowledged), ackedBy_(std::move(ackedBy)) {}

    static SeededSignal fromSignalListItem(const Json& item);

    const NotifySignalBroadcasted& signal() const { return signal_; }
    bool acknowledged() const { return acknowledged_; }
    // The acknowledging device's name; empty when the answer gives none.
    const QString& ackedBy() const { return ackedBy_; }

private:
    NotifySignalBroadcasted signal_;
    bool acknowledged_ = false;
    QString ackedBy_;
};

// The entries of the answer's "items" (else "Items") list; anything else gives none.
QList<SeededSignal> parseSignalListItems(const Json& answer);
// The composed items of a history entry ("sortOrder", "value", "sound", "tag").
QList<notifications::LayoutItem> _composed(const Json* value);

}  // namespace corvane::models
