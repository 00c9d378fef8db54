/*
 * Keeps device names in one hash from device id to name, where an empty value marks a lookup in
 * progress. resolve() sets that mark, awaits the backend, then stores the answer or takes the mark
 * away; learnFromEcho() can fill the same entry meanwhile. Readers see a marked entry as no name
 * yet.
 */
#include "services/hub/device_name_book.h"

namespace corvane::services {

DeviceNameBook::DeviceNameBook(Lookup lookup, Ready ready, QObject* parent)
    : QObject(parent), _lookup(std::move(lookup)), _ready(std::move(ready)) {}

DeviceNameBook::~DeviceNameBook() { _life.end(); }

QCoro::Task<void> DeviceNameBook::resolve(QString deviceId) {
    if (deviceId.isEmpty() || _names.contains(deviceId)) co_return;
    if ((_ready && !_ready()) || !_lookup) co_return;
    // Taken before the wait, because the book may be gone when the lookup answers.
    const platform::LifeWatch life = _life.watch();
    // The placeholder keeps later pages from the same device from asking again.
    _names.insert(deviceId, QString());
    Lookup lookup = _lookup;
    QString name;
    try {
        name = co_await lookup(deviceId);
    } catch (...) {
        name.clear();
    }
    if (!life.alive()) co_return;
    if (name.isEmpty()) {
        // An echo may have named the device during the lookup, and that name stays. Only a bare
        // placeholder goes, so a later resolve() asks again.
        if (_names.value(deviceId).isEmpty()) _names.remove(deviceId);
        co_return;
    }
    _names.insert(deviceId, name);
    emit changed();
}

void DeviceNameBook::learnFromEcho(const QString& originDeviceId, const QString& name) {
    if (originDeviceId.isEmpty() || name.isEmpty()) return;
    const auto it = _names.constFind(originDeviceId);
    if (it != _names.constEnd() && *it == name) return;
    _names.insert(originDeviceId, name);
    emit changed();
}

std::optional<QString> DeviceNameBook::nameOf(const QString& deviceId) const {
    const QString name = _names.value(deviceId);
    if (name.isEmpty()) return std::nullopt;
    return name;
}

bool DeviceNameBook::lookupRunning(const QString& deviceId) const {
    const auto it = _names.constFind(deviceId);
    return it != _names.constEnd() && it->isEmpty();
}

}  // namespace corvane::services
