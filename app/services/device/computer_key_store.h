#pragma once

// This computer's own key, kept beside its id in the credential storage. The account service
// knows the computer by it: a sign-in at this computer shows it, so a sign-in elsewhere that
// only knows the id (every push names it) cannot pass for this computer. A credential: never
// logged, never in the preference store, and kept across sign-outs (it is the computer's, not
// the login's).

#include "platform/credential_store.h"
#include "platform/preferences/pref_result.h"

#include <QCoroTask>
#include <QString>

namespace corvane::services {

class ComputerKeyStore {
public:
    // Holds the id the key belongs to and the key, on two lines.
    static constexpr const char* kKeyItem = "device_key_v1";

    explicit ComputerKeyStore(platform::CredentialStore& credentials) : _credentials(&credentials) {}

    // The key of the computer `deviceId`: the one kept for it, else a new one, stored first.
    QCoro::Task<platform::PrefResult<QString>> keyFor(QString deviceId);

    // 32 random bytes of the system's secure source, in URL-safe Base64 without padding.
    static QString newKey();

private:
    platform::CredentialStore* _credentials;
};

}  // namespace corvane::services
