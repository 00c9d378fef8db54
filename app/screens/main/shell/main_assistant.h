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

// A fresh assistant client for each request, on the session's HTTP client and
// clock; null when the screen has no session to ask with.
AssistantFactory assistantFactory(const MainScreenDeps& deps);

using ReplyIntentFactory = std::function<std::unique_ptr<services::ReplyIntentService>()>;

// A fresh reply-intent client for each question, the same way; null without a session.
ReplyIntentFactory replyIntentFactory(const MainScreenDeps& deps);

}  // namespace corvane::screens
