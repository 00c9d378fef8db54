/*
 * Turns the screen's dependencies into two callables that build a service on each call. Each
 * callable holds its own session lookup, HTTP handle and base address, so it does not refer back
 * to the dependencies struct.
 */
#include "screens/main/shell/main_assistant.h"

#include "platform/net_time.h"
#include "screens/main/shell/main_screen_deps.h"
#include "services/assistant/assist_service.h"
#include "services/assistant/reply_intent_service.h"

namespace corvane::screens {

namespace {

// The session's HTTP client, or one of the assistant's own on a clock of its own.
services::SessionHttp accountHttp(const MainScreenDeps& deps) {
    return deps.http ? deps.http : services::SessionHttp::on(std::make_shared<platform::NetTime>());
}

}  // namespace

AssistantFactory assistantFactory(const MainScreenDeps& deps) {
    const services::SessionLookup lookup = deps.sessionLookup;
    if (!lookup) return {};
    // The HTTP handle is picked once, while the factory is built, so repeated calls share it.
    return [lookup, http = accountHttp(deps), base = deps.accountBase] { return http.assistant(lookup, base); };
}

ReplyIntentFactory replyIntentFactory(const MainScreenDeps& deps) {
    const services::SessionLookup lookup = deps.sessionLookup;
    // The result is then an empty std::function, which throws when called, so callers must test it
    // first.
    if (!lookup) return {};
    return [lookup, http = accountHttp(deps), base = deps.accountBase] { return http.replyIntents(lookup, base); };
}

}  // namespace corvane::screens
