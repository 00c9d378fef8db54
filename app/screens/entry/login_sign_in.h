#pragma once

// The steps of a sign-in that need no screen: what is stored once the hub answered,
// and a failure's words for the log.

#include "screens/entry/login_screen.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace corvane::services {
class DeviceStore;
}

namespace corvane::screens {

// Device preferences failing mid sign-in fail the sign-in.
template <typename Result>
void requireSignIn(const Result& result, const char* what) {
    if (!result.ok()) throw std::runtime_error(std::string(what) + ": " + result.error().message.toStdString());
}

// Before a step that reads the sign-in's stores after a wait: a quit may have taken them.
void requireSignInStores(const LoginScreenDeps& deps);

// A device store on the sign-in's preferences, made after the stores were looked at
// (throws when they went): made anew for each step rather than kept across a wait.
services::DeviceStore signInDeviceStore(const LoginScreenDeps& deps);

// Steps after the hub answered: the session, the profile, key 1 of the local
// network, the issued key and the last account. Throws when one cannot be stored.
QCoro::Task<void> storeSignedInSession(LoginScreenDeps deps, LoginSignedIn in, std::optional<QString> chosen);

// The kind of a sign-in failure and its text, for the log line.
QString signInFailureType(const std::exception_ptr& failure);
QString signInFailureText(const std::exception_ptr& failure);

}  // namespace corvane::screens
