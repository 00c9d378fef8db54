#pragma once

#include <functional>
#include <memory>

namespace corvane::services {
class AssistService;
class ReplyIntentService;
}  // namespace corvane::services

namespace corvane::screens {

struct MainScreenDeps;

using AssistantFactory = std::function<std::unique_ptr<services::AssistService>()>;

// A fresh assistant service for each request, sharing the session's HTTP client and
// clock (disposing the service ends its own request only); null when the screen has
// no session to ask with.
AssistantFactory assistantFactory(const MainScreenDeps& deps);

using ReplyIntentFactory = std::function<std::unique_ptr<services::ReplyIntentService>()>;

// A fresh reply-intent service for each question, the same way; null without a session.
ReplyIntentFactory replyIntentFactory(const MainScreenDeps& deps);

}  // namespace corvane::screens
