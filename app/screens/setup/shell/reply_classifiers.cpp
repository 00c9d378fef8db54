#include "screens/setup/shell/reply_classifiers.h"

namespace corvane::screens::setup {

namespace {

QCoro::Task<services::ReplyReading> readIntent(ReplyIntentFactory make, QString label, services::ReplyIntentKind kind) {
    std::unique_ptr<services::ReplyIntentService> service = make ? make() : nullptr;
    if (!service) co_return services::ReplyReading{};
    services::ReplyReading reading;
    try {
        reading = co_await service->read(std::move(label), kind);
    } catch (...) {
        // The client answers failures as readings; anything else is a failed question too.
        reading = services::ReplyReading{};
    }
    service->dispose();
    co_return reading;
}

}  // namespace

// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<std::optional<bool>> classifyPickup(ReplyIntentFactory make, QString label) {
    const services::ReplyReading reading =
        co_await readIntent(std::move(make), std::move(label), services::ReplyIntentKind::pickup);
    const std::optional<bool> going = reading.going;
    co_return going;
}

QCoro::Task<services::ReplyReading> readReplyMeaning(ReplyIntentFactory make, QString label) {
    const services::ReplyReading reading =
        co_await readIntent(std::move(make), std::move(label), services::ReplyIntentKind::going);
    co_return reading;
}

}  // namespace corvane::screens::setup
