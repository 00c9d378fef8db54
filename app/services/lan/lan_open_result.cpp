/*
 * Turns a refusal to open a frame into fixed text for log lines by a plain switch.
 */
#include "services/lan/lan_open_result.h"

namespace corvane::services {

QString toText(LanOpenFailure failure) {
    switch (failure) {
        case LanOpenFailure::tooShort: return QStringLiteral("LanOpenFailure.tooShort");
        case LanOpenFailure::badMagic: return QStringLiteral("LanOpenFailure.badMagic");
        case LanOpenFailure::unknownWireVersion: return QStringLiteral("LanOpenFailure.unknownWireVersion");
        case LanOpenFailure::unknownKeyId: return QStringLiteral("LanOpenFailure.unknownKeyId");
        case LanOpenFailure::authenticationFailed: return QStringLiteral("LanOpenFailure.authenticationFailed");
    }
    // Reached only by a value outside the enumerators, since each of them returns above; a new one
    // needs its own case.
    return QStringLiteral("LanOpenFailure.unknown");
}

}  // namespace corvane::services
