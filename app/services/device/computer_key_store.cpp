#include "services/device/computer_key_store.h"

#include <QByteArray>
#include <QRandomGenerator>

namespace corvane::services {

QString ComputerKeyStore::newKey() {
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QCoro::Task<platform::PrefResult<QString>> ComputerKeyStore::keyFor(QString deviceId) {
    const QString item = QString::fromLatin1(kKeyItem);
    const platform::CredentialRead read = co_await _credentials->read(item);
    // A locked keyring is no lost key: making a new one would give this computer up.
    if (!read.ok()) co_return platform::PreferenceError{QStringLiteral("CredentialStoreUnreadable: ") + read.errorKind};
    if (read.hasValue()) {
        const QStringList kept = read.value.split(QLatin1Char('\n'));
        if (kept.size() == 2 && kept.at(0) == deviceId && !kept.at(1).isEmpty()) co_return kept.at(1);
    }
    // None kept, or one of an id this computer no longer uses.
    const QString key = newKey();
    if (!co_await _credentials->write(item, deviceId + QLatin1Char('\n') + key))
        co_return platform::PreferenceError{QStringLiteral("CredentialStoreWriteFailed")};
    co_return key;
}

}  // namespace corvane::services
