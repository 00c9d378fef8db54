// The account service's assistant routes (help, setup draft, floor-plan draft) and
// reply intents, with deterministic answers: no model is involved.
#pragma once

#include "backend/backend_context.h"

namespace corvane::backend {

class AssistantRoutes {
public:
    explicit AssistantRoutes(BackendContext& context) : _ctx(context) {}
    std::optional<HttpResponse> handle(const HttpRequest& request);

private:
    HttpResponse help(const Json& body);
    HttpResponse setupDraft(const Json& body);
    HttpResponse floorPlanDraft(const Json& body);
    HttpResponse replyIntent(const Json& body);

    BackendContext& _ctx;
};

}  // namespace corvane::backend
