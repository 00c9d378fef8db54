/*
 * Brings either base64 alphabet and any padding into one form, then decodes it strictly.
 */
#include "models/core/base64_url.h"

namespace corvane::models {

std::optional<QByteArray> decodeBase64Url(QByteArray text) {
    text.replace('+', '-').replace('/', '_');
    while (text.endsWith('=')) text.chop(1);
    // One character left over carries six bits, too few for a byte, so no padding can complete it.
    if (text.size() % 4 == 1) return std::nullopt;
    while (text.size() % 4 != 0) text.append('=');
    const auto decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return decoded.decoded;
}

}  // namespace corvane::models
