// What the route handlers of the local backend share: the state, the tokens, the
// hub, the public addresses, and the caller checks every route starts with.
#pragma once

#include "backend/heartbeat_store.h"
#include "backend/http_message.h"
#include "backend/hub.h"
#include "backend/office_state.h"
#include "backend/token_service.h"

#include <QDateTime>

#include <functional>
#include <optional>

namespace corvane::backend {

struct Caller {
    TokenClaims claims;
    Login* login = nullptr;
};

struct BackendContext {
    OfficeState& state;
    TokenService& tokens;
    Hub& hub;
    // The account service's base address: the issuer of its tokens.
    std::function<QString()> accountBase;
    // Called after every change of the state with its record, so it can be persisted.
    std::function<void(const Json& record)> changed;
    ActivityLimits activityLimits;
    HeartbeatLimits heartbeatLimits;
    SetupLimits setupLimits;
    // Whether changes are persisted; when not, their records are not even built.
    bool persisting = false;

    // Sends hub pushes; when unset they go to the hub at once. The backend holds them while
    // the change they tell of is not written yet.
    std::function<void(const QString& account, const Json& message)> push;
    // The backend's own wall clock (epoch ms, UTC): when it received a page, when a computer
    // was heard from, and the windows counted back from now. Unset: the system clock; tests
    // move it.
    std::function<qint64()> clockMs;
    qint64 nowMs() const { return clockMs ? clockMs() : QDateTime::currentMSecsSinceEpoch(); }
    QDateTime now() const { return QDateTime::fromMSecsSinceEpoch(nowMs(), Qt::UTC); }
    // Whether a hub link of that device is open now; unset: none is.
    std::function<bool(const QString& account, const QString& deviceId)> linked;

    void pushToAccount(const QString& account, const Json& message) const {
        if (push)
            push(account, message);
        else
            hub.pushToAccount(account, message);
    }
    // Hands the record `build` makes to `changed`, when changes are persisted.
    void record(const std::function<Json()>& build) const {
        if (persisting && changed) changed(build());
    }

    // The device's computer was heard from now (written when it moved by Device::heardWriteMs).
    void heard(Account& account, Device& device) const;
    // Those rows of the login in the account (every account of the login when empty).
    void heard(const QString& email, const QString& accountUid, const QString& deviceId) const;
    bool isLinked(const QString& account, const QString& deviceId) const { return linked && linked(account, deviceId); }

    QString brokerIssuer() const { return accountBase() + QStringLiteral("/api/v1/authentication"); }

    // The caller of a bearer-authenticated request, or the refusal to answer.
    std::optional<Caller> authenticate(const HttpRequest& request, HttpResponse* refusal) const;
    // The account a request acts for (the given id, else the token's account, else the
    // login's only account) when the caller is an active member of it.
    Account* accountFor(const Caller& caller, const QString& requested, HttpResponse* refusal) const;
};

// The device's self hash as the hub's device messages carry it.
QString deviceSelfHash(const QString& deviceId, const QString& accountId, const QString& tenant);

// The body of a JSON POST as an object, or the 400 refusal.
std::optional<Json> jsonObjectBody(const HttpRequest& request, HttpResponse* refusal);

}  // namespace corvane::backend
