/*
 * Turns the raw bytes of a request head into an HttpRequest, answers lookups on it and builds the
 * responses handlers send back. parseRequestHead splits the head once and keeps headers as a list,
 * duplicates included; header, headerValues and bearer scan that list on each call. Body, arrival
 * time and client address are not set here, so the caller fills them in after parsing.
 */
#include "backend/http_message.h"

#include "backend/json_util.h"

#include <QUrl>

namespace corvane::backend {

// nullopt means the header is absent; one sent without a value gives an empty array instead.
std::optional<QByteArray> HttpRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return std::nullopt;
}

QList<QByteArray> HttpRequest::headerValues(const QByteArray& name) const {
    QList<QByteArray> out;
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) out << value;
    return out;
}

QString HttpRequest::bearer() const {
    const auto auth = header("Authorization");
    if (!auth) return {};
    const QByteArray v = auth->trimmed();
    // The value is trimmed already, so a bare "Bearer " is down to 6 bytes and fails the size
    // check.
    if (v.size() < 7 || v.left(7).compare("Bearer ", Qt::CaseInsensitive) != 0) return {};
    return QString::fromUtf8(v.mid(7).trimmed());
}

QString HttpRequest::queryValue(const QString& key) const {
    // Decoded as servers do: "+" is a space, so a client must percent-encode a literal "+".
    const QByteArray raw = target.contains('?') ? target.mid(target.indexOf('?') + 1) : QByteArray();
    // The first matching key wins: "a=1&a=2" gives "1" for a. A key without "=" gives an empty
    // text, as does a missing one.
    for (const QByteArray& pair : raw.split('&')) {
        const int eq = pair.indexOf('=');
        QByteArray k = eq < 0 ? pair : pair.left(eq);
        if (QString::fromUtf8(QByteArray::fromPercentEncoding(k.replace('+', ' '))) != key) continue;
        QByteArray v = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // "+" is replaced before percent-decoding: "a%2Bb+c" becomes "a+b c". The other way round,
        // the decoded plus would turn into a space too.
        return QString::fromUtf8(QByteArray::fromPercentEncoding(v.replace('+', ' ')));
    }
    return {};
}

HttpResponse HttpResponse::json(int status, const QByteArray& body) { return {status, "application/json", body, {}}; }

HttpResponse HttpResponse::text(int status, const QByteArray& body) {
    return {status, "text/plain; charset=utf-8", body, {}};
}

HttpResponse HttpResponse::error(int status, const QString& reason) {
    Json j = Json::object();
    j["error"] = toStd(reason);
    return json(status, dumpJson(j));
}

QByteArray reasonPhrase(int status) {
    switch (status) {
        case 101: return "Switching Protocols";
        case 200: return "OK";
        case 201: return "Created";
        case 204: return "No Content";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 409: return "Conflict";
        case 411: return "Length Required";
        case 413: return "Payload Too Large";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        // An unlisted status still gets a phrase, so the status line stays complete.
        default: return "Status";
    }
}

std::optional<HttpRequest> parseRequestHead(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty()) return std::nullopt;
    const QList<QByteArray> start = lines.first().trimmed().split(' ');
    // Exactly three parts: a doubled space adds an empty one and refuses the head.
    if (start.size() != 3 || !start[2].startsWith("HTTP/1.")) return std::nullopt;
    HttpRequest req;
    req.method = start[0];
    req.target = start[1];
    if (req.method.isEmpty() || !req.target.startsWith('/')) return std::nullopt;
    const int q = req.target.indexOf('?');
    // Cut at "?" before decoding, so an encoded "%3F" stays part of the path.
    req.path = QString::fromUtf8(QByteArray::fromPercentEncoding(q < 0 ? req.target : req.target.left(q)));
    req.query = QUrlQuery(QString::fromUtf8(q < 0 ? QByteArray() : req.target.mid(q + 1)));
    for (int i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        if (line.isEmpty()) continue;
        const int colon = line.indexOf(':');
        // A line without a colon, or with nothing before it, refuses the whole head.
        if (colon <= 0) return std::nullopt;
        req.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return req;
}

}  // namespace corvane::backend
