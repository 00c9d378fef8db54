#pragma once

#include <functional>
#include <memory>

namespace corvane::services {
class AssistService;
}

namespace corvane::screens {

struct MainScreenDeps;

using AssistantFactory = std::function<std::unique_ptr<services::AssistService>()>;

// A fresh assistant client for each request, on the session's HTTP client and
// clock; null when the screen has no session to ask with.
AssistantFactory assistantFactory(const MainScreenDeps& deps);

}  // namespace corvane::screens
