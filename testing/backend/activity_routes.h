// The account's activity statistics ("/v1/account/activity") and their written
// summary, computed from the events the devices uploaded.
#pragma once

#include "backend/backend_context.h"

namespace corvane::backend {

class ActivityRoutes {
public:
    explicit ActivityRoutes(BackendContext& context) : _ctx(context) {}
    std::optional<HttpResponse> handle(const HttpRequest& request);

    // Each list of labels (rooms, people, actions) names at most this many, the busiest; the
    // rest are counted in one "other" item after them. An uploaded label is at most an event's
    // 4 KiB, so the lists stay far under the answer cap.
    static constexpr qsizetype maxLabels = ActivityTally::maxLabels;

private:
    HttpResponse activity(const HttpRequest& request);
    HttpResponse summary(const HttpRequest& request);
    // The account of a caller that is one of its owners or admins, and the caller's login.
    Account* ownerOrAdminAccount(const HttpRequest& request, HttpResponse* refusal, QString* login);

    BackendContext& _ctx;
};

}  // namespace corvane::backend
