// HTTP/1.1 request and response values of the local backend's small HTTP layer,
// and the incremental parser of a request head.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <optional>

namespace corvane::backend {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method;
    QByteArray target;  // as sent: path and query
    QString path;       // decoded path without the query
    QUrlQuery query;
    HeaderList headers;  // in the order received
    QByteArray body;
    QDateTime receivedAt;
    QString remoteAddress;  // the client's address as text

    // First header with that name, matched without regard to case.
    std::optional<QByteArray> header(const QByteArray& name) const;
    // Every header with that name, in order.
    QList<QByteArray> headerValues(const QByteArray& name) const;
    // The bearer token of the Authorization header, or empty.
    QString bearer() const;
    // A query value decoded as a form component ("+" is a space, "%2B" is "+").
    QString queryValue(const QString& key) const;
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    HeaderList extraHeaders;

    static HttpResponse json(int status, const QByteArray& body);
    static HttpResponse text(int status, const QByteArray& body);
    // A short reason as {"error": reason}.
    static HttpResponse error(int status, const QString& reason);
};

QByteArray reasonPhrase(int status);

// Parses a request head ("METHOD target HTTP/1.1", headers, blank line).
// Answers nullopt when the head is malformed.
std::optional<HttpRequest> parseRequestHead(const QByteArray& head);

}  // namespace corvane::backend
