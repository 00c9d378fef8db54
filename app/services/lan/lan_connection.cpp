/*
 * Turns the bytes of one inbound connection into frames and acts on the outcome of each. The
 * reader keeps incomplete frames between chunks, while the connection keeps the last accepted
 * counter, which goes into the check of the next frame. Some outcomes return a close reason to the
 * caller, others only log and drop the frame. The socket itself is not touched here; closing it is
 * left to the caller.
 */
#include "services/lan/lan_connection.h"
#include "services/lan/lan_log.h"

#include <QLoggingCategory>

namespace corvane::services {

namespace {

QString connectionBracketed(const QStringList& items) {
    return QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']');
}

void connectionLine(const QString& text) { qCInfo(lcLan).noquote() << text; }

}  // namespace

LanConnection::LanConnection(QTcpSocket* socket, QByteArray challenge, QString label)
    : _socket(socket), _challenge(std::move(challenge)), _label(std::move(label)) {}

QString LanConnection::_conn() const { return QStringLiteral("[LanConnection] ") + _label + QStringLiteral(": "); }

// The flag is set before the callback runs, so a nested call returns at once and the callback
// fires a single time.
void LanConnection::_markAuthenticated() {
    if (_authenticated) return;
    _authenticated = true;
    if (onAuthenticated) onAuthenticated();
}

std::optional<LanCloseReason> LanConnection::consume(QByteArrayView chunk, const Context& context) {
    const QList<QByteArray> frames = _reader.addChunk(chunk);
    // Checked before the loop, so when the reader is poisoned, the frames completed by the same
    // chunk are not handled either.
    if (_reader.poisoned()) return LanCloseReason::oversizedFrame;
    for (const QByteArray& frame : frames) {
        // Built anew for each frame because an earlier frame of the same chunk may have moved
        // _lastCounter.
        LanFrame::Receive receive;
        receive.accountId = context.accountId;
        receive.arrivals = context.arrivals.get();
        receive.challenge = _challenge;
        receive.emergencyChannelId = context.emergencyChannelId;
        receive.frame = frame;
        receive.keyFor = context.keyFor;
        receive.lastCounter = _lastCounter;
        receive.selection = context.selection;
        const LanReceiveOutcome outcome = LanFrame::receiveFrame(receive);
        // Every other status means the frame was opened with a key, even if it is then dropped as
        // a replay or for its account.
        if (outcome.status() != LanReceiveStatus::refusedByCrypto) _markAuthenticated();
        switch (outcome.status()) {
            case LanReceiveStatus::refusedByCrypto: {
                // A refusal that carries no failure is treated as failed authentication and closes
                // the connection.
                const LanOpenFailure failure = outcome.failure().value_or(LanOpenFailure::authenticationFailed);
                switch (failure) {
                    case LanOpenFailure::authenticationFailed: return LanCloseReason::authenticationFailed;
                    case LanOpenFailure::badMagic:
                    case LanOpenFailure::tooShort: return LanCloseReason::notAPeer;
                    // The peer may hold a key this device lacks, so the connection stays open. The
                    // loop goes on using members after the callback, which therefore must not
                    // destroy this object.
                    case LanOpenFailure::unknownKeyId:
                        connectionLine(_conn() + QStringLiteral("dropped frame: ") + toText(failure));
                        ++_unknownKeys;
                        if (onUnknownKey) onUnknownKey();
                        break;
                    case LanOpenFailure::unknownWireVersion:
                        connectionLine(_conn() + QStringLiteral("dropped frame: ") + toText(failure));
                        break;
                }
                break;
            }
            case LanReceiveStatus::delivered: {
                const qint64 counter = outcome.counter().value_or(_lastCounter);
                connectionLine(QStringLiteral("[arrival] transport=lan outcome=delivered signalId=") +
                               outcome.page()->signalId() + QStringLiteral(" channels=") +
                               connectionBracketed(outcome.page()->channels()));
                // With _lastCounter at 4 and a frame at 7, the line says expected 5, got 7. _gaps
                // counts the jump once, not each missing frame, and the line must be written
                // before _lastCounter moves.
                if (outcome.gap()) {
                    connectionLine(
                        _conn() +
                        QStringLiteral("COUNTER GAP: expected %1, got %2").arg(_lastCounter + 1).arg(counter));
                    ++_gaps;
                }
                _lastCounter = counter;
                break;
            }
            case LanReceiveStatus::ackDelivered:
                connectionLine(QStringLiteral("[arrival] transport=lan outcome=ack signalId=") +
                               outcome.ack()->signalId());
                _lastCounter = outcome.counter().value_or(_lastCounter);
                break;
            // A filtered page still used up its counter, so _lastCounter moves on; otherwise the
            // next page would be measured against an outdated value.
            case LanReceiveStatus::filtered:
                connectionLine(QStringLiteral("[arrival] transport=lan outcome=filtered signalId=") +
                               outcome.page()->signalId() + QStringLiteral(" channels=") +
                               connectionBracketed(outcome.page()->channels()));
                _lastCounter = outcome.counter().value_or(_lastCounter);
                break;
            // _lastCounter stays as it is: taking over a replayed counter could move it backwards.
            case LanReceiveStatus::replayed:
                connectionLine(
                    _conn() + QStringLiteral("dropped frame: replay at counter %1").arg(outcome.counter().value_or(0)));
                break;
            case LanReceiveStatus::wrongAccount:
                connectionLine(_conn() + QStringLiteral("dropped frame: wrong account"));
                break;
            case LanReceiveStatus::malformedPlaintext:
            case LanReceiveStatus::missingField:
                connectionLine(_conn() + QStringLiteral("dropped frame: ") + toText(outcome.status()) +
                               QStringLiteral(", peer running different code"));
                break;
        }
    }
    // No close reason: the connection stays open, and a partial frame waits in the reader for the
    // next chunk.
    return std::nullopt;
}

}  // namespace corvane::services
