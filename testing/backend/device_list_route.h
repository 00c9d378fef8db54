// The account's computers as its owners and admins see them ("/v1/account/devices"): each row
// with its holder, when it was last heard from and whether it is stale (its computer signed in
// again under a new id after losing its key, or has not been heard from for days). Readers take
// the fields they know; a row carries "replacedBy" only when a new id took its place.
#pragma once

#include "backend/backend_context.h"

namespace corvane::backend {

class DeviceListRoute {
public:
    explicit DeviceListRoute(BackendContext& context) : _ctx(context) {}
    std::optional<HttpResponse> handle(const HttpRequest& request);

private:
    BackendContext& _ctx;
};

}  // namespace corvane::backend
