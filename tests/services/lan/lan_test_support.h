#pragma once

// Helpers for local-network tests: a log capture for the "corvane.lan" lines,
// fixed keys, a free loopback port and transports on 127.0.0.x.

#include "services/lan/lan_crypto.h"
#include "services/lan/lan_transport.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QUdpSocket>

#include <memory>

namespace corvane::testing {

// Collects the "corvane.lan" lines written while it lives.
class LanLog {
public:
    LanLog() {
        current() = this;
        _previous = qInstallMessageHandler(&LanLog::handle);
    }
    ~LanLog() {
        qInstallMessageHandler(_previous);
        current() = nullptr;
    }
    LanLog(const LanLog&) = delete;
    LanLog& operator=(const LanLog&) = delete;

    const QStringList& lines() const { return _lines; }
    bool has(const QString& line) const { return _lines.contains(line); }
    int count(const QString& line) const { return int(_lines.count(line)); }
    int countStartingWith(const QString& prefix) const {
        int n = 0;
        for (const QString& l : _lines)
            if (l.startsWith(prefix)) ++n;
        return n;
    }
    void clear() { _lines.clear(); }

private:
    static LanLog*& current() {
        static LanLog* log = nullptr;
        return log;
    }
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (current() && context.category && QByteArray(context.category) == "corvane.lan")
            current()->_lines.append(text);
    }
    QStringList _lines;
    QtMessageHandler _previous = nullptr;
};

inline services::LanKey lanKey(int keyId, char fill) {
    return services::LanCrypto::keyFromPersistedMaterial(keyId, QByteArray(32, fill));
}

// A port free for TCP and UDP on the given loopback addresses. A test holds it only from
// its first bind, seconds later, so it is taken below the kernel's ephemeral range (where
// no other socket lands by chance) from a stretch of its own per process: tests running
// beside each other do not pick the same one.
inline int freeLoopbackPort(const QStringList& addresses) {
    static int next = 0;
    const int base = 20000 + static_cast<int>(QCoreApplication::applicationPid() % 600) * 20;
    for (int attempt = 0; attempt < 40; ++attempt) {
        const auto port = static_cast<quint16>(base + (next++ % 20));
        bool free = true;
        for (const QString& address : addresses) {
            QTcpServer tcp;
            QUdpSocket udp;
            if (!tcp.listen(QHostAddress(address), port) || !udp.bind(QHostAddress(address), port)) free = false;
        }
        if (free) return port;
    }
    return 0;
}

// Keys a test can change while transports run.
struct LanTestKeys {
    QList<services::LanKey> ring;
    services::LanCrypto::KeyLookup lookup() const {
        return [this](int keyId) -> std::optional<services::LanKey> {
            for (const auto& key : ring)
                if (key.keyId() == keyId) return key;
            return std::nullopt;
        };
    }
    std::function<QList<services::LanKey>()> sendKeys() const {
        return [this] {
            QList<services::LanKey> keys = ring;
            std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.keyId() > b.keyId(); });
            return keys;
        };
    }
};

inline services::LanTransport::Options loopbackOptions(const QString& address, int port) {
    services::LanTransport::Options options;
    options.port = port;
    options.bindAddress = QHostAddress(address);
    options.interfaces = [address] { return QList<services::LanInterface>{{QStringLiteral("lo-test"), {address}}}; };
    options.routeText = [] { return std::optional<QString>(); };
    // A peer on this thread answers a dial only when the loop comes round to it, which on a busy
    // machine can take longer than a real network's time-outs allow.
    options.dialTimeout = kWaitBound;
    options.sweepDialTimeout = kWaitBound;
    return options;
}

}  // namespace corvane::testing
