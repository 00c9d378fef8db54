#pragma once

// The JSON hub protocol's messages: what the client writes and how it reads a
// record. Records carry no separator here; the frame reader and the connection
// add and remove it.

#include "models/core/json_read.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvane::platform {

enum class HubMessageType {
    invocation = 1,
    streamItem = 2,
    completion = 3,
    streamInvocation = 4,
    cancelInvocation = 5,
    ping = 6,
    close = 7,
};

// One record read leniently: a record that is not a JSON object with an integer
// "type" is not a message.
struct HubMessage {
    int type = 0;
    QString target;                      // invocation
    QString invocationId;                // invocation (when a result is awaited), completion
    models::Json arguments;              // invocation: always an array
    std::optional<models::Json> result;  // completion
    QString error;                       // completion, close
    bool hasError = false;
    bool allowReconnect = false;  // close

    static std::optional<HubMessage> parse(const QByteArray& record);
};

// The answer to the client's handshake: empty object, or one carrying "error".
struct HubHandshakeAnswer {
    bool ok = false;
    QString error;

    static HubHandshakeAnswer parse(const QByteArray& record);
};

namespace hub_records {

QByteArray handshakeRequest();  // {"protocol":"json","version":1}
QByteArray ping();              // {"type":6}
QByteArray close();             // {"type":7}
QByteArray invocation(const QString& target, const models::Json& arguments, const QString& invocationId = {});
QByteArray completionError(const QString& invocationId, const QString& error);

}  // namespace hub_records

}  // namespace corvane::platform
