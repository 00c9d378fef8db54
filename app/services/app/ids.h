#pragma once

// Random identifiers of the system and the hashed device identity by which the
// hub names a device.

#include <QString>

#include <optional>

namespace corvane::services {

// A new identifier: 36 characters, 8-4-4-4-12 lower-case hexadecimal digits,
// version digit "4", variant digit one of "8", "9", "a", "b".
QString newGuid();

// The one identifier an account's settings layout of a kind is created under, in the shape of
// newGuid(): every device that creates it names the same layout, so the backend keeps the first
// and refuses the others instead of holding one copy per device.
QString settingsLayoutId(const QString& accountId, const QString& kindName);

// Lower-case hexadecimal SHA-256 of the UTF-8 text deviceId + "." + accountId + "." + tenant.
QString deviceSelfHash(const QString& accountId, const QString& deviceId, const QString& tenant);

// Whether a device id reported by the server names this device: the hash is
// present, the server's text is not empty and equals the hash once lower-cased.
bool isSelfEcho(const QString& serverDeviceId, const std::optional<QString>& selfHash);

}  // namespace corvane::services
