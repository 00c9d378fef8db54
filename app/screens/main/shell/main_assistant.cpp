#include "screens/main/shell/main_assistant.h"

#include "platform/net_time.h"
#include "platform/net_time_client.h"
#include "screens/main/shell/main_screen_deps.h"
#include "services/assistant/assist_service.h"

namespace corvane::screens {

AssistantFactory assistantFactory(const MainScreenDeps& deps) {
    const services::SessionLookup lookup = deps.sessionLookup;
    if (!lookup) return {};
    std::shared_ptr<platform::NetTimeClient> http =
        deps.http ? deps.http : std::make_shared<platform::NetTimeClient>(std::make_shared<platform::NetTime>());
    const QString base = deps.accountBase;
    return [lookup, http, base] {
        if (base.isEmpty()) return std::make_unique<services::AssistService>(http, lookup);
        return std::make_unique<services::AssistService>(http, lookup, base);
    };
}

}  // namespace corvane::screens
