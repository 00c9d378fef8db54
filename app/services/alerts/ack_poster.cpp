/*
 * Takes an acknowledgement through its attempt: acknowledge() claims the page in _attempts, awaits
 * the post and records the outcome there. echoArrived() updates the same attempts from outside
 * that path. Both emit attemptChanged after a change, so listeners can read the new state.
 */
#include "services/alerts/ack_poster.h"

namespace corvane::services {

AckPoster::AckPoster(Post post, StoreHasAck storeHasAck, QObject* parent)
    : QObject(parent), _post(std::move(post)), _storeHasAck(std::move(storeHasAck)) {}

AckPoster::~AckPoster() { _life.end(); }

QCoro::Task<bool> AckPoster::acknowledge(models::AckCommand command) {
    const QString signalId = command.signalId;
    if (_attempts.isBlocked(signalId)) co_return false;
    if (_storeHasAck && _storeHasAck(signalId)) co_return true;
    const std::optional<models::AckTicket> ticket = _attempts.begin(command);
    if (!ticket) co_return false;
    emit attemptChanged(signalId);

    const platform::LifeWatch life = _life.watch();
    const models::AckCommand toPost = ticket->command;
    // The post's closure lives in this frame, so it outlives a poster that
    // goes away mid-post.
    const Post post = _post;
    bool posted = false;
    try {
        if (post) posted = co_await post(toPost);
    } catch (...) {
        posted = false;
    }
    // The poster may be destroyed during the post; what follows uses members, so only the local
    // result is returned.
    if (!life.alive()) co_return posted;
    // Asked again because the store may have gained the acknowledgement meanwhile: a failed post
    // then still yields true.
    const bool storeNow = _storeHasAck && _storeHasAck(signalId);
    _attempts.finish(*ticket, posted, storeNow);
    emit attemptChanged(signalId);
    const bool result = posted || storeNow;
    co_return result;
}

void AckPoster::echoArrived(const QString& signalId) {
    if (!_attempts.stateOf(signalId)) return;
    _attempts.echoArrived(signalId);
    emit attemptChanged(signalId);
}

}  // namespace corvane::services
