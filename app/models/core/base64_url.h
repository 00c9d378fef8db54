#pragma once

#include <QByteArray>

#include <optional>

namespace corvane::models {

// base64url with the fill optional; the standard alphabet is accepted too.
// Nothing when the text is not base64 in either alphabet.
std::optional<QByteArray> decodeBase64Url(QByteArray text);

}  // namespace corvane::models
