#pragma once

// Posts acknowledgements for one screen, one attempt per page at a time. A page
// whose acknowledgement is being posted or awaits its echo cannot be
// acknowledged again; a page the signal store already shows as acknowledged is
// not posted at all; a failed post stays `failed` (never taken for an
// acknowledgement) and its retry posts the very same command.

#include "models/signals/ack_attempts.h"
#include "platform/life_token.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <optional>

namespace corvane::services {

class AckPoster final : public QObject {
    Q_OBJECT

public:
    // Posts "AcknowledgeSignal" once; true when the backend took it.
    using Post = std::function<QCoro::Task<bool>(models::AckCommand command)>;
    using StoreHasAck = std::function<bool(const QString& signalId)>;

    AckPoster(Post post, StoreHasAck storeHasAck, QObject* parent = nullptr);
    ~AckPoster() override;

    bool isBlocked(const QString& signalId) const { return _attempts.isBlocked(signalId); }
    std::optional<models::CompactAckDelivery> stateOf(const QString& signalId) const {
        return _attempts.stateOf(signalId);
    }
    const models::AckAttempts& attempts() const { return _attempts; }

    // True when the acknowledgement was posted or the store holds one; false
    // when blocked or the post failed. A post that throws counts as failed.
    QCoro::Task<bool> acknowledge(models::AckCommand command);
    // The acknowledgement came back: the attempt ends.
    void echoArrived(const QString& signalId);

signals:
    // The page's attempt started, changed state or ended.
    void attemptChanged(const QString& signalId);

private:
    Post _post;
    StoreHasAck _storeHasAck;
    models::AckAttempts _attempts;
    platform::LifeToken _life;
};

}  // namespace corvane::services
