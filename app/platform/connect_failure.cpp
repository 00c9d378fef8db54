/*
 * Sorts the exceptions of a failed connect into one of three outcomes and names those outcomes.
 * The exception_ptr overload rethrows to reach the object and passes it to the typed overload,
 * which tests the known types in turn and hands an HTTP status to classifyHttpStatus. An exception
 * that matches no test ends as unknown, so a new, unrelated failure type needs its own test there.
 */
#include "platform/connect_failure.h"

#include "platform/bounded_task.h"

#include <system_error>

namespace corvane::platform {

QString connectFailureName(ConnectFailure failure) {
    switch (failure) {
        case ConnectFailure::unreachable: return QStringLiteral("unreachable");
        case ConnectFailure::rejected: return QStringLiteral("rejected");
        case ConnectFailure::unknown: return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

// The literal outlives the exception; its escaped bytes are a UTF-8 dash, so readers must decode
// the text as UTF-8.
const char* MissingAccountConnectException::what() const noexcept {
    return "MissingAccountConnectException: connect refused \xE2\x80\x94 no account (no outseta:accountUid claim and "
           "no "
           "fallback account)";
}

// An empty message becomes the status itself: 502 reads "HTTP 502".
HttpStatusException::HttpStatusException(int status, const std::string& message)
    : std::runtime_error(message.empty() ? "HTTP " + std::to_string(status) : message), _status(status) {}

NetworkFailureException::NetworkFailureException(HttpFailureKind kind, const std::string& message)
    : std::runtime_error(message), _kind(kind) {}

ConnectFailure classifyHttpStatus(int status) {
    if (status == 401 || status == 403) return ConnectFailure::rejected;
    return ConnectFailure::unreachable;
}

ConnectFailure classifyConnectFailure(const std::exception& error) {
    if (dynamic_cast<const MissingAccountConnectException*>(&error)) return ConnectFailure::rejected;
    if (const auto* http = dynamic_cast<const HttpStatusException*>(&error)) return classifyHttpStatus(http->status());
    if (dynamic_cast<const NetworkFailureException*>(&error)) return ConnectFailure::unreachable;
    if (dynamic_cast<const HubProtocolException*>(&error)) return ConnectFailure::unreachable;
    // A wait that ran out of time never heard the backend: out of reach, whoever bounded it.
    if (dynamic_cast<const TimeoutError*>(&error)) return ConnectFailure::unreachable;
    // Comparing with std::errc also matches a platform's own code that is equivalent to timed_out;
    // other system errors fall through to unknown.
    if (const auto* system = dynamic_cast<const std::system_error*>(&error);
        system && system->code() == std::errc::timed_out)
        return ConnectFailure::unreachable;
    return ConnectFailure::unknown;
}

ConnectFailure classifyConnectFailure(const std::exception_ptr& error) {
    // Rethrowing a null pointer is undefined behaviour, so it is sorted out first.
    if (!error) return ConnectFailure::unknown;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return classifyConnectFailure(e);
    } catch (...) {
        return ConnectFailure::unknown;
    }
}

}  // namespace corvane::platform
