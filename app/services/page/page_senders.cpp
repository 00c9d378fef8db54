/*
 * Turns pages, emergencies, presence, room states and acknowledgements into commands, and gets
 * them to peers and to the backend. Ordinary pages, presence and room states fill a request and go
 * through sendPage, which chooses the channel; an emergency takes its channel from the session,
 * and both paths meet in _buildPage and _deliverPage. A missing token ends a send before anything
 * is built or shown to peers. The service may go during a network wait, so members are used after
 * one only when the life watch still answers alive.
 */
#include "services/page/page_senders.h"

#include "models/people/presence_page.h"
#include "models/rooms/room_signals.h"
#include "services/app/ids.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/page/channel_book.h"
#include "services/page/command_service.h"
#include "services/page/send_channel_rules.h"
#include "services/page/session.h"

namespace corvane::services {

using models::Json;
using models::toUtf8;

namespace {

// Ready-made answers for the callbacks in _deliverPage, which are plain lambdas and must return a
// task even when nothing is left to do.
QCoro::Task<CommandService::Outcome> gaveUp() { co_return CommandService::Outcome::refused; }
QCoro::Task<void> noWait() { co_return; }

}  // namespace

// Makes the backend command and the peers' twin from the same inputs, so both describe one page.
// The signal id comes from the caller, while the command id is new with each build: a resent page
// keeps its signal id under a new command id.
PageSenders::BuiltPage PageSenders::_buildPage(const QString& signalId, const QString& message,
                                               const QStringList& values, const QStringList& sounds,
                                               const QStringList& tags, const QString& channelId) const {
    const CommandIdentity who = _link.identity();
    // Read once, so the command's envelope and the twin carry the same creation time.
    const models::Timestamp created = _link.netNow();
    models::SignalFields fields;
    fields.signalId = signalId;
    fields.message = message;
    fields.composedMessage = composedItems(values, sounds, tags);
    fields.channels = QStringList{channelId};
    BuiltPage page;
    page.command = withEnvelope(pageCommandKeys(fields), commandEnvelope(who, newCommandId(), created));
    page.twin = PageTwinInput{signalId, created.toIsoUtc(), message, values, sounds, tags, channelId};
    return page;
}

QCoro::Task<bool> PageSenders::_deliverPage(BuiltPage page, QString token, bool partOfAction) {
    // Peers hear of the page before, and whatever, the backend answers.
    _link.coordinator.sendToPeers(pageTwin(_link.identity(), page.twin, _link.netNow()));
    // Counted for all its posts and the waits between them: a quit lets it finish.
    const QString name = CommandService::nameOf(page.command);
    // A part of an action is tracked as such because its caller already counts the whole. The
    // ticket lives in this coroutine's frame until it returns, and the name is read before the
    // command is moved away below.
    const CommandsInFlight::Ticket counted =
        partOfAction ? _link.commands.inFlight().trackPart(name) : _link.commands.inFlight().track(name);
    const platform::LifeWatch life = _link.life;
    // The callbacks hold this pointer and copies, not the sender itself, which may be gone between
    // two attempts. The life check must come before each use of the pointer.
    CommandService* commands = &_link.commands;
    const CommandService::Post post = [commands, token, life](QByteArray body) {
        // A closed session posts nothing more.
        if (!life.alive()) return gaveUp();
        return commands->postBodyOutcome(std::move(body), token);
    };
    // The delay function is copied out of the link for the same reason. Once the service is gone
    // there is no wait, and a further post gives up at once.
    const CommandService::Wait wait = [retryDelay = _link.retryDelay, life](int attempt) {
        if (!life.alive()) return noWait();
        return retryDelay(attempt);
    };
    // Both callbacks are locals of this frame, so they last as long as the retries that call them.
    // The command is moved because nothing here needs it afterwards.
    const bool ok = co_await CommandService::postWithRetry(std::move(page.command), wait, post);
    co_return ok;
}

// Until a channel is found the result stays at its defaults: not posted, with empty ids. Callers
// can so tell a skipped page from one whose post failed, which carries its ids.
QCoro::Task<PageSendResult> PageSenders::sendPage(PageRequest request) {
    PageSendResult result;
    const QString token = _link.tokenFor("Broadcast");
    if (token.isEmpty()) co_return result;
    const ChannelBook& book = _link.channels;
    // Holds a reference to the channel book, so it may only be used before the first wait, as it
    // is here.
    const ChannelVisibility visible = [&book](const QString& id) { return book.isChannelVisible(id); };
    std::optional<QString> channel;
    // An override that cannot be used is no error: the page goes to the send channel instead, and
    // only the channel id in the result shows it.
    if (sendOverrideUsable(request.channelIdOverride, visible, _link.session.selectionSet()))
        channel = request.channelIdOverride;
    else
        channel = sendChannelOf(_link.session, book);
    if (!channel || channel->isEmpty()) {
        _link.log(QStringLiteral("Broadcast skipped: no active/selected channel."));
        co_return result;
    }
    // If a first try was given id "g1" and its post failed, a request carrying "g1" reuses it and
    // no new id is made.
    result.signalId = request.resendSignalId.isEmpty() ? newGuid() : request.resendSignalId;
    result.channelId = *channel;
    BuiltPage page = _buildPage(result.signalId, request.message, request.values, request.composedSounds,
                                request.composedTags, *channel);
    _link.log(QStringLiteral("Broadcasting \"%1\" to channel %2 …").arg(request.message, *channel));
    const platform::LifeWatch life = _link.life;
    result.posted = co_await _deliverPage(std::move(page), token, request.partOfAction);
    // The result is local and complete by now, so it is still answered; only the log line, which
    // needs the service, is left out.
    if (!life.alive()) co_return result;
    _link.log(result.posted ? QStringLiteral("Broadcast POST 200 ✅")
                            : QStringLiteral("Broadcast POST FAILED ❌ (after retries)"));
    co_return result;
}

// Sets no resend id, so each call makes a new page, and the id is not given back. A caller that
// may need to resend should use sendPage.
QCoro::Task<bool> PageSenders::broadcast(QStringList values, QString message, std::optional<QString> channelIdOverride,
                                         QStringList composedSounds, QStringList composedTags) {
    PageRequest request;
    request.values = std::move(values);
    request.message = std::move(message);
    request.channelIdOverride = std::move(channelIdOverride);
    request.composedSounds = std::move(composedSounds);
    request.composedTags = std::move(composedTags);
    const PageSendResult result = co_await sendPage(std::move(request));
    co_return result.posted;
}

// Does not go through sendPage, whose channel choice depends on what is selected and visible here.
QCoro::Task<PageSendResult> PageSenders::sendEmergency(QString text, QString resendSignalId) {
    PageSendResult result;
    const QString token = _link.tokenFor("Emergency");
    if (token.isEmpty()) co_return result;
    // The emergency channel, whether or not it is selected or visible here.
    const std::optional<QString> channel = _link.session.emergencyChannelId;
    if (!channel || channel->isEmpty()) {
        _link.log(QStringLiteral("Emergency skipped: no emergency channel for this device."));
        co_return result;
    }
    result.signalId = resendSignalId.isEmpty() ? newGuid() : resendSignalId;
    result.channelId = *channel;
    // For the text "Help" the message reads "EMERGENCY: Help", while the list of values holds the
    // plain "Help". Sounds and tags are empty.
    BuiltPage page = _buildPage(result.signalId, QStringLiteral("EMERGENCY: ") + text, {text}, {}, {}, *channel);
    _link.log(QStringLiteral("Broadcasting EMERGENCY \"%1\" to channel %2 …").arg(text, *channel));
    const platform::LifeWatch life = _link.life;
    result.posted = co_await _deliverPage(std::move(page), token);
    if (!life.alive()) co_return result;
    _link.log(result.posted ? QStringLiteral("Emergency POST 200 ✅")
                            : QStringLiteral("Emergency POST FAILED ❌ (after retries)"));
    co_return result;
}

QCoro::Task<bool> PageSenders::broadcastEmergency(QString text) {
    const PageSendResult result = co_await sendEmergency(std::move(text));
    co_return result.posted;
}

QCoro::Task<bool> PageSenders::broadcastPresence(std::optional<QString> roomStateChannelId, models::Presence presence) {
    const models::PresenceComposed composed = models::presenceComposed(presence);
    PageRequest request;
    request.values = composed.values;
    request.message = composed.message;
    request.composedTags = composed.tags;
    // This is only an override: sendPage still tests it and may use the send channel instead.
    request.channelIdOverride = resolveRoomStateChannel(roomStateChannelId, _link.session.masterChannelId);
    const PageSendResult result = co_await sendPage(std::move(request));
    co_return result.posted;
}

// Room "Room 2" with label "Ready" gives the values "Room 2" and "Ready" and the message "Room 2:
// Ready". The state id and the alert flag travel in the tags, not in the text.
QCoro::Task<bool> PageSenders::broadcastRoomState(std::optional<QString> roomStateChannelId, QString room,
                                                  QString stateId, QString label, bool alerts) {
    PageRequest request;
    request.values = {room, label};
    request.message = room + QStringLiteral(": ") + label;
    request.composedTags = models::roomStateComposedTags(alerts, stateId);
    request.channelIdOverride = resolveRoomStateChannel(roomStateChannelId, _link.session.masterChannelId);
    // Every room state is told for an action the screens count: the room state, a rename's carry, a timer.
    request.partOfAction = true;
    const PageSendResult result = co_await sendPage(std::move(request));
    co_return result.posted;
}

// Posts once, without retries or an in-flight ticket taken here. The expected version is passed on
// as given, to the command and to the twin alike.
QCoro::Task<bool> PageSenders::acknowledge(QString channelId, QString signalId, qint64 expectedVersion) {
    const QString token = _link.tokenFor("Ack");
    if (token.isEmpty()) co_return false;
    if (signalId.isEmpty()) {
        _link.log(QStringLiteral("Ack skipped: empty signalId."));
        co_return false;
    }
    const CommandIdentity who = _link.identity();
    const models::Timestamp created = _link.netNow();
    Json own = Json::object();
    own["MessageName"] = "AcknowledgeSignal";
    own["SignalId"] = toUtf8(signalId);
    own["ChannelId"] = toUtf8(channelId);
    own["ExpectedVersion"] = expectedVersion;
    Json command = withEnvelope(std::move(own), commandEnvelope(who, newCommandId(), created));
    // Peers are told before the post, so they hear of the acknowledgement even when the backend
    // then fails to take it. The twin uses the creation time of the command.
    _link.coordinator.sendAckToPeers(
        ackTwin(who, signalId, channelId, expectedVersion, created.toIsoUtc(), _link.deviceName(), created));
    _link.log(QStringLiteral("Acknowledging signal %1 on channel %2 …").arg(signalId, channelId));
    const platform::LifeWatch life = _link.life;
    const bool ok = co_await _link.commands.post(std::move(command), token);
    // The outcome is already in a local, so it is answered even when the service has gone and the
    // log can no longer be used.
    if (!life.alive()) co_return ok;
    _link.log(ok ? QStringLiteral("Ack POST 200 ✅") : QStringLiteral("Ack POST FAILED ❌"));
    co_return ok;
}

// Takes the first selected channel in the signal's own order, then the emergency channel if the
// signal names it, then the signal's first channel. For channels A, B and E, with E the emergency
// channel, it gives B when only B is selected and E when none is; with no emergency channel set
// and none selected, it gives A.
QString PageSenders::ackChannelFor(const models::NotifySignalBroadcasted& signal) const {
    const QStringList& channels = signal.channels();
    for (const QString& id : channels)
        if (_link.session.isSelected(id)) return id;
    const std::optional<QString>& emergency = _link.session.emergencyChannelId;
    if (emergency && !emergency->isEmpty() && channels.contains(*emergency)) return *emergency;
    if (!channels.isEmpty()) return channels.first();
    return QString();
}

}  // namespace corvane::services
