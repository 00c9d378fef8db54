#include "screens/main/shell/main_assistant.h"

#include "platform/net_time.h"
#include "platform/net_time_client.h"
#include "screens/main/shell/main_screen_deps.h"
#include "services/assistant/assist_service.h"
#include "services/assistant/reply_intent_service.h"

namespace corvane::screens {

namespace {

// A client of the account service, on the session's HTTP client and clock.
template <typename Client>
std::function<std::unique_ptr<Client>()> accountClientFactory(const MainScreenDeps& deps) {
    const services::SessionLookup lookup = deps.sessionLookup;
    if (!lookup) return {};
    std::shared_ptr<platform::NetTimeClient> http =
        deps.http ? deps.http : std::make_shared<platform::NetTimeClient>(std::make_shared<platform::NetTime>());
    const QString base = deps.accountBase;
    return [lookup, http, base] {
        if (base.isEmpty()) return std::make_unique<Client>(http, lookup);
        return std::make_unique<Client>(http, lookup, base);
    };
}

}  // namespace

AssistantFactory assistantFactory(const MainScreenDeps& deps) {
    return accountClientFactory<services::AssistService>(deps);
}

ReplyIntentFactory replyIntentFactory(const MainScreenDeps& deps) {
    return accountClientFactory<services::ReplyIntentService>(deps);
}

}  // namespace corvane::screens
