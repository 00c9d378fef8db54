#pragma once

// One local-network key: a one-byte id and the 32 bytes of a ChaCha20-Poly1305 key.
// The material lives in the value itself (no shared buffer) and is wiped when the
// value goes away. Build keys through LanCrypto::keyFromPersistedMaterial or
// LanCrypto::deriveLanKey, which check both parts.

#include <QByteArray>

#include <array>
#include <cstdint>
#include <span>

namespace corvane::services {

class LanKey {
public:
    static constexpr int kMaterialLength = 32;
    using Material = std::array<std::uint8_t, kMaterialLength>;

    LanKey(const LanKey&) = default;
    LanKey& operator=(const LanKey&) = default;
    ~LanKey();

    int keyId() const { return _keyId; }
    // A copy of the material.
    QByteArray material() const;
    std::span<const std::uint8_t, kMaterialLength> materialBytes() const { return _material; }

    // Same id and same material (constant-time over the material).
    bool operator==(const LanKey& other) const;

private:
    friend class LanCrypto;
    LanKey(int keyId, const Material& material) : _keyId(keyId), _material(material) {}

    int _keyId = 0;
    Material _material{};
};

}  // namespace corvane::services
