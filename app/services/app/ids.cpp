#include "services/app/ids.h"

#include <QCryptographicHash>
#include <QUuid>

namespace corvane::services {

QString newGuid() {
    // QUuid draws version-4 identifiers from the system's random source, which also
    // keeps distinct devices from sharing a generator seed.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

QString settingsLayoutId(const QString& accountId, const QString& kindName) {
    const QString joined = QStringLiteral("settings-layout.") + accountId.toLower() + QLatin1Char('.') + kindName;
    QByteArray bytes = QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha256).left(16);
    // Version 4 and the RFC 4122 variant, as every other identifier here.
    bytes[6] = char((bytes[6] & 0x0f) | 0x40);
    bytes[8] = char((bytes[8] & 0x3f) | 0x80);
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toLower();
}

QString deviceSelfHash(const QString& accountId, const QString& deviceId, const QString& tenant) {
    const QString joined = deviceId + QLatin1Char('.') + accountId + QLatin1Char('.') + tenant;
    return QString::fromLatin1(QCryptographicHash::hash(joined.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool isSelfEcho(const QString& serverDeviceId, const std::optional<QString>& selfHash) {
    if (!selfHash || serverDeviceId.isEmpty()) return false;
    return serverDeviceId.toLower() == *selfHash;
}

}  // namespace corvane::services
