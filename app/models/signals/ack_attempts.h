#pragma once

// One acknowledgement attempt per page, kept by the screen that acknowledges:
// it stops a page being acknowledged twice while the first acknowledgement is
// on its way, and tells each attempt's state. A failed post is never taken for
// an acknowledgement, and a retry posts the very command of the first attempt
// (same page, channel and expected version), so the backend and peers see one
// acknowledgement.

#include <QHash>
#include <QString>

#include <optional>

namespace corvane::models {

enum class CompactAckDelivery {
    sending,       // the command is being posted
    awaitingEcho,  // the backend took it; the acknowledgement has not come back yet
    failed,        // the post failed; the user may retry
};

// What is posted to acknowledge one page.
struct AckCommand {
    QString signalId;
    QString channelId;
    qint64 expectedVersion = 0;
    friend bool operator==(const AckCommand&, const AckCommand&) = default;
};

// Names one started attempt, so a late result cannot overwrite a newer one.
struct AckTicket {
    QString signalId;
    quint64 serial = 0;
    AckCommand command;
};

class AckAttempts {
public:
    // While `sending` or `awaitingEcho` the page cannot be acknowledged again.
    bool isBlocked(const QString& signalId) const;
    std::optional<CompactAckDelivery> stateOf(const QString& signalId) const;
    // The command an attempt posts (the first one's on a retry); none without an attempt.
    std::optional<AckCommand> commandOf(const QString& signalId) const;

    // Starts an attempt in `sending`: none when blocked. After a failure the
    // stored command is posted again, whatever `fresh` says.
    std::optional<AckTicket> begin(const AckCommand& fresh);
    // The post of `ticket` ended. When the signal store now shows the
    // acknowledgement the attempt ends; otherwise, only while the attempt is
    // still the ticket's, it becomes `awaitingEcho` (posted) or `failed`.
    void finish(const AckTicket& ticket, bool posted, bool storeHasAck);
    // The acknowledgement came back (from any device): the attempt ends.
    void echoArrived(const QString& signalId);
    void clear() { _attempts.clear(); }

    int size() const { return int(_attempts.size()); }

private:
    struct Attempt {
        CompactAckDelivery delivery;
        quint64 serial;
        AckCommand command;
    };
    QHash<QString, Attempt> _attempts;
    quint64 _nextSerial = 1;
};

}  // namespace corvane::models
