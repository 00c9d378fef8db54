#pragma once

// The names of the devices that send pages, learned from the backend once per
// device and from device echoes. Lives in memory for one session.

#include "platform/life_token.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::services {

class DeviceNameBook final : public QObject {
    Q_OBJECT
public:
    // The backend's name of a device; "" when unknown or not reachable.
    using Lookup = std::function<QCoro::Task<QString>(QString deviceId)>;
    // Whether a token and an account are known, so a lookup may go out.
    using Ready = std::function<bool()>;

    DeviceNameBook(Lookup lookup, Ready ready, QObject* parent = nullptr);
    ~DeviceNameBook() override;

    // Asks the backend once per device; a lookup that finds nothing may be asked again later.
    QCoro::Task<void> resolve(QString deviceId);
    // A device echo names its origin device.
    void learnFromEcho(const QString& originDeviceId, const QString& name);

    // The learned, non-empty name.
    std::optional<QString> nameOf(const QString& deviceId) const;
    bool lookupRunning(const QString& deviceId) const;

signals:
    // A name was learned or changed (the page service's channel tick).
    void changed();

private:
    Lookup _lookup;
    Ready _ready;
    QHash<QString, QString> _names;  // "" while a lookup runs
    platform::LifeToken _life;
};

}  // namespace corvane::services
