#pragma once

// What the page service tells its listeners of its own state, on a QObject of its
// own: the collaborators that learn of a change publish it here, and every event is
// dropped once the service is disposed. Arrivals (pages, room states,
// acknowledgements) are not here: their one road is the delivery coordinator. The connection's story lines go to the
// log and to the diagnostic list the network health screen shows.

#include "services/app/diagnostic_log.h"
#include "services/hub/session_end_reason.h"
#include "services/page/page_connection_state.h"

#include <QObject>
#include <QString>

#include <optional>

namespace corvane::services {

class PageEvents final : public QObject {
    Q_OBJECT

public:
    explicit PageEvents(QObject* parent = nullptr);

    // Drops every later event; lines are still logged.
    void close() { _closed = true; }
    bool isClosed() const { return _closed; }

    // One line of the service's story: the log, then the diagnostic list.
    void note(const QString& line);
    DiagnosticLog& diagnostics() { return _diagnostics; }
    const DiagnosticLog& diagnostics() const { return _diagnostics; }

    void publishConnectionState(PageConnectionState state);
    void publishChannelUpdates();
    void publishLayoutUpdate(const QString& layoutId);
    void publishSendChannelRebound(const QString& channelId);
    // The session ended; why is kept for a listener that comes later (the hub's word on
    // another login outweighs any other reason).
    void publishSessionExpired(SessionEndReason reason = SessionEndReason::expired);
    std::optional<SessionEndReason> sessionEnd() const { return _sessionEnd; }
    void publishAccountMismatch(bool mismatch);

signals:
    void connectionState(corvane::services::PageConnectionState state);
    void channelUpdates();
    void layoutUpdates(const QString& layoutId);
    void sendChannelRebound(const QString& channelId);
    void sessionExpired();
    // The hub named another account than the one asserted at connect: pages will not arrive.
    void accountMismatchChanged(bool mismatch);

private:
    DiagnosticLog _diagnostics;
    bool _closed = false;
    std::optional<SessionEndReason> _sessionEnd;
};

}  // namespace corvane::services
