#pragma once

// The first frame a dialling side writes after it read the challenge: a sealed
// fixed plaintext with counter 0, which proves at once that the dialler holds a
// key of the account. Without it a listener could not tell an idle peer from a
// half-open connection, and would have to hold both forever. A receiver that does
// not know it drops it as a malformed plaintext and keeps the connection.

#include "services/lan/lan_crypto.h"

#include <QByteArray>

namespace corvane::services {

inline const QByteArray& lanHelloPlaintext() {
    static const QByteArray value = QByteArrayLiteral("{\"c\":0,\"hello\":1}");
    return value;
}

inline qsizetype lanHelloFrameLength() { return LanCrypto::kMinFrameLength + lanHelloPlaintext().size(); }

}  // namespace corvane::services
