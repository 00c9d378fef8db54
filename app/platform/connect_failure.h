#pragma once

#include "platform/net_time_client.h"

#include <QString>

#include <exception>
#include <stdexcept>
#include <string>

namespace corvane::platform {

// The kinds of a failed connect, as the start-up screens word them.
enum class ConnectFailure { unreachable, rejected, unknown };

QString connectFailureName(ConnectFailure failure);

// The page service's refusal to connect when neither the token nor the fallback
// names an account.
class MissingAccountConnectException : public std::exception {
public:
    const char* what() const noexcept override;
};

// A connect (negotiate or upgrade) answered with an HTTP status other than success.
class HttpStatusException : public std::runtime_error {
public:
    explicit HttpStatusException(int status, const std::string& message = {});
    int status() const { return _status; }

private:
    int _status;
};

// A request that produced no answer (no connection, time-out, aborted).
class NetworkFailureException : public std::runtime_error {
public:
    NetworkFailureException(HttpFailureKind kind, const std::string& message);
    HttpFailureKind kind() const { return _kind; }

private:
    HttpFailureKind _kind;
};

// The hub spoke something we could not use: a failed handshake, an invalid
// frame, a close during start.
class HubProtocolException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Classifies a failed connect. Only 401 and 403 (and a missing account) reject the
// session: any other status, a socket error, a time-out or a protocol failure means
// the backend is out of reach, so a proxy hiccup never signs the device out. Every
// time-out (of a request, of a bounded wait, of the system) is out of reach too.
ConnectFailure classifyConnectFailure(const std::exception& error);
ConnectFailure classifyConnectFailure(const std::exception_ptr& error);
ConnectFailure classifyHttpStatus(int status);

}  // namespace corvane::platform
