/*
 * Translates between raw records and the JSON hub protocol's messages. The parse functions turn
 * unreadable input into an empty optional or an error text, and fill in defaults for absent
 * fields; the hub_records functions produce the bytes to send, as literals where the content is
 * fixed and through dump() where it varies.
 */
#include "platform/hub/hub_protocol.h"

namespace corvane::platform {

using models::Json;

namespace {

// Compact, on one line. The replace handler substitutes invalid UTF-8, where the JSON library's
// default handler would throw.
QByteArray dump(const Json& value) {
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::optional<HubMessage> HubMessage::parse(const QByteArray& record) {
    const auto json = models::parseJson(std::string_view(record.constData(), static_cast<std::size_t>(record.size())));
    if (!json || !json->is_object()) return std::nullopt;
    const Json* type = models::exact(*json, "type");
    if (!type || !type->is_number_integer()) return std::nullopt;
    HubMessage m;
    // The number is not checked against HubMessageType, so a reader must expect values outside the
    // enum.
    m.type = type->get<int>();
    m.target = models::textOf(models::exact(*json, "target"));
    m.invocationId = models::textOf(models::exact(*json, "invocationId"));
    if (const Json* args = models::exact(*json, "arguments"); args && args->is_array())
        m.arguments = *args;
    else
        m.arguments = Json::array();
    // A result of JSON null still sets the optional, which keeps a completion with a null result
    // apart from one with no result.
    if (const Json* result = models::exact(*json, "result")) m.result = *result;
    if (const Json* error = models::exact(*json, "error"); error && !error->is_null()) {
        // The flag is needed beside the text: "error":"" is an error with an empty text, while
        // "error":null is none.
        m.hasError = true;
        m.error = models::textOf(error);
    }
    m.allowReconnect = models::asBool(models::exact(*json, "allowReconnect"));
    return m;
}

HubHandshakeAnswer HubHandshakeAnswer::parse(const QByteArray& record) {
    HubHandshakeAnswer answer;
    const auto json = models::parseJson(std::string_view(record.constData(), static_cast<std::size_t>(record.size())));
    if (!json || !json->is_object()) {
        answer.error = QStringLiteral("the handshake answer is not a JSON object");
        return answer;
    }
    if (const Json* error = models::exact(*json, "error"); error && !error->is_null()) {
        answer.error = models::textOf(error);
        // Makes sure a refusal has a text to report even when the server sent an empty one.
        if (answer.error.isEmpty()) answer.error = QStringLiteral("the server refused the handshake");
        return answer;
    }
    answer.ok = true;
    return answer;
}

namespace hub_records {

QByteArray handshakeRequest() { return QByteArrayLiteral(R"({"protocol":"json","version":1})"); }

QByteArray ping() { return QByteArrayLiteral(R"({"type":6})"); }

QByteArray close() { return QByteArrayLiteral(R"({"type":7})"); }

QByteArray invocation(const QString& target, const Json& arguments, const QString& invocationId) {
    Json message = Json::object();
    message["type"] = static_cast<int>(HubMessageType::invocation);
    // Leaving the field out tells the server that no completion is awaited.
    if (!invocationId.isEmpty()) message["invocationId"] = models::toUtf8(invocationId);
    message["target"] = models::toUtf8(target);
    // Anything but an array is dropped, not wrapped: passing 5 sends [], so a single argument must
    // come as [5].
    message["arguments"] = arguments.is_array() ? arguments : Json::array();
    return dump(message);
}

// Holds an error and no result, since the protocol allows a completion only one of the two.
QByteArray completionError(const QString& invocationId, const QString& error) {
    Json message = Json::object();
    message["type"] = static_cast<int>(HubMessageType::completion);
    message["invocationId"] = models::toUtf8(invocationId);
    message["error"] = models::toUtf8(error);
    return dump(message);
}

}  // namespace hub_records

}  // namespace corvane::platform
