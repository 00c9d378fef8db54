// The account service ("/v1/...") and the authentication broker's sign-in.
#pragma once

#include "backend/backend_context.h"
#include "backend/heartbeat_store.h"

namespace corvane::backend {

class AccountRoutes {
public:
    explicit AccountRoutes(BackendContext& context) : _ctx(context) {}
    // The answer when the route is one of these, else nullopt.
    std::optional<HttpResponse> handle(const HttpRequest& request);

    // The latest heartbeat of each device, for tests.
    const HeartbeatStore& heartbeats() const { return _heartbeats; }

private:
    HttpResponse login(const HttpRequest& request);
    HttpResponse brokerSignIn(const HttpRequest& request);
    HttpResponse account(const HttpRequest& request);
    HttpResponse myAccounts(const HttpRequest& request);
    HttpResponse refresh(const HttpRequest& request);
    HttpResponse exchange(const HttpRequest& request);
    HttpResponse revoke(const HttpRequest& request);
    HttpResponse heartbeat(const HttpRequest& request);
    HttpResponse deviceActivity(const HttpRequest& request);
    HttpResponse lanKey(const HttpRequest& request);

    Json tokenPair(const QString& email, const QString& accountUid, const QString& deviceId);
    bool passwordMatches(const Login& login, const QString& given) const;

    BackendContext& _ctx;
    HeartbeatStore _heartbeats;
};

}  // namespace corvane::backend
