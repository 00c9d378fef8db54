// The latest heartbeat of each device of each account, bounded: a heartbeat's size, the
// devices kept per account (the longest silent go first) and how long a silent one is kept.
#pragma once

#include "backend/json_util.h"

#include <QHash>
#include <QString>
#include <map>
#include <optional>

namespace corvane::backend {

struct HeartbeatLimits {
    // The application's heartbeat is a hash, a name of at most 80 characters, a platform
    // word and a version: a few hundred bytes.
    qsizetype maxBytes = 4096;
    int maxDevicesPerAccount = 1000;
    qint64 keepMs = 30LL * 24 * 3600 * 1000;
};

class HeartbeatStore {
public:
    void record(const QString& account, const QString& deviceHash, Json body, const HeartbeatLimits& limits,
                qint64 nowMs);
    std::optional<Json> latest(const QString& account, const QString& deviceHash) const;
    // Heartbeats kept, of one account or of all.
    qsizetype count(const QString& account = QString()) const;

private:
    struct Beat {
        Json body;
        quint64 order = 0;
        qint64 at = 0;
    };
    struct Book {
        QHash<QString, Beat> byDevice;
        std::map<quint64, QString> heard;  // oldest first
    };
    QHash<QString, Book> _accounts;
    quint64 _next = 0;
};

}  // namespace corvane::backend
