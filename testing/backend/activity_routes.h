// The account's activity statistics ("/v1/account/activity") and their written
// summary, computed from the events the devices uploaded.
#pragma once

#include "backend/backend_context.h"

namespace corvane::backend {

class ActivityRoutes {
public:
    explicit ActivityRoutes(BackendContext& context) : _ctx(context) {}
    std::optional<HttpResponse> handle(const HttpRequest& request);

    // The statistics of `days` days ending with `today` (YYYY-MM-DD) in the zone `offMinutes` east of UTC.
    static Json statistics(const Account& account, int days, const QDate& today, int offMinutes);

private:
    HttpResponse activity(const HttpRequest& request);
    HttpResponse summary(const HttpRequest& request);
    Account* ownerOrAdminAccount(const HttpRequest& request, HttpResponse* refusal);

    BackendContext& _ctx;
};

}  // namespace corvane::backend
