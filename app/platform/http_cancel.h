#pragma once

#include <QList>
#include <QPointer>

class QNetworkReply;

namespace corvane::platform {

// The requests of one user of a shared client. Cancelling aborts the requests sent
// with it that are under way and refuses later ones, leaving the client and every
// other user's requests alone: closing the client is its owner's call.
class HttpCancel {
public:
    HttpCancel() = default;
    HttpCancel(const HttpCancel&) = delete;
    HttpCancel& operator=(const HttpCancel&) = delete;

    void cancel();
    bool cancelled() const { return _cancelled; }

    // A request sent with this cancel; NetTimeClient calls it for each reply it starts.
    void track(QNetworkReply* reply);

private:
    bool _cancelled = false;
    QList<QPointer<QNetworkReply>> _replies;
};

}  // namespace corvane::platform
