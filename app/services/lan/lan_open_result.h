#pragma once

// What opening one sealed frame gave: the plaintext, or why it was refused.

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvane::services {

// Refusals in the order the checks run.
enum class LanOpenFailure { tooShort, badMagic, unknownWireVersion, unknownKeyId, authenticationFailed };

// "LanOpenFailure.tooShort" and so on: the form connection lines use.
QString toText(LanOpenFailure failure);

struct LanOpenResult {
    std::optional<QByteArray> plaintext;
    std::optional<LanOpenFailure> failure;

    static LanOpenResult opened(QByteArray plain) { return {std::move(plain), std::nullopt}; }
    static LanOpenResult refused(LanOpenFailure why) { return {std::nullopt, why}; }
    bool ok() const { return plaintext.has_value(); }
};

}  // namespace corvane::services
