/*
 * Wipes the key bytes when a value is destroyed, copies them out on request, and compares two keys
 * by id before touching the bytes.
 */
#include "services/lan/lan_key.h"

#include <openssl/crypto.h>

namespace corvane::services {

LanKey::~LanKey() { OPENSSL_cleanse(_material.data(), _material.size()); }

QByteArray LanKey::material() const {
    return QByteArray(reinterpret_cast<const char*>(_material.data()), kMaterialLength);
}

bool LanKey::operator==(const LanKey& other) const {
    return _keyId == other._keyId && CRYPTO_memcmp(_material.data(), other._material.data(), kMaterialLength) == 0;
}

}  // namespace corvane::services
