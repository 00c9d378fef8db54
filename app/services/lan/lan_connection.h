#pragma once

// One accepted inbound connection: it wrote its challenge and now only reads
// frames, each of which must be sealed for that challenge.

#include "services/lan/lan_close_reason.h"
#include "services/lan/lan_frame.h"
#include "services/lan/lan_frame_reader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::services {

class LanConnection {
public:
    // What the connection reads through the transport at the moment of a chunk.
    struct Context {
        QString accountId;
        // The transport's own; null: what passes goes nowhere.
        std::shared_ptr<LanArrivals> arrivals;
        std::optional<QString> emergencyChannelId;
        LanCrypto::KeyLookup keyFor;
        QSet<QString> selection;
    };

    // `socket` may be null (tests drive consume alone).
    LanConnection(QTcpSocket* socket, QByteArray challenge, QString label);

    // Handles every frame the chunk completes, in order; a close reason stops at once.
    std::optional<LanCloseReason> consume(QByteArrayView chunk, const Context& context);

    QTcpSocket* socket() const { return _socket; }
    const QByteArray& challenge() const { return _challenge; }
    qint64 lastCounter() const { return _lastCounter; }
    int gaps() const { return _gaps; }
    const QString& label() const { return _label; }
    int unknownKeys() const { return _unknownKeys; }
    // Once a frame opened under a key of this device on this connection.
    bool authenticated() const { return _authenticated; }
    qsizetype buffered() const { return _reader.buffered(); }

    std::function<void()> onUnknownKey;
    // Called once, at the first frame that opened.
    std::function<void()> onAuthenticated;

private:
    QString _conn() const;
    void _markAuthenticated();

    QPointer<QTcpSocket> _socket;
    QByteArray _challenge;
    LanFrameReader _reader;
    qint64 _lastCounter = 0;
    int _gaps = 0;
    QString _label;
    int _unknownKeys = 0;
    bool _authenticated = false;
};

}  // namespace corvane::services
