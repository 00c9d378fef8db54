#pragma once

// This computer's options as one model: read from the preference store, changed
// only through here, and announced on every change, so the screens follow a choice
// at once instead of reading the store again. The application's wiring makes one
// per session and hands it to the screens through their deps.

#include "models/layout/device_options.h"
#include "platform/life_token.h"
#include "platform/preferences/preference_store.h"

#include <QCoroTask>
#include <QObject>

namespace corvane::services {

class DeviceOptionsService final : public QObject {
    Q_OBJECT

public:
    explicit DeviceOptionsService(platform::PreferenceStore& prefs, QObject* parent = nullptr);
    ~DeviceOptionsService() override;

    const models::DeviceOptions& options() const { return _options; }
    // The store has been read once.
    bool loaded() const { return _loaded; }
    platform::PreferenceStore& prefs() const { return *_prefs; }

    // Reads every option from the store (again after a write that went around
    // this service, such as a starter applied to this device).
    QCoro::Task<void> load();

    // Shows the value at once and stores it, also when it is unchanged (a tap on
    // the chosen sample stores it again); the store's answer is returned.
    QCoro::Task<platform::PrefStatus> set(bool models::DeviceOptions::*field, bool value);
    QCoro::Task<platform::PrefStatus> set(double models::DeviceOptions::*field, double value);
    QCoro::Task<platform::PrefStatus> set(models::StripTextSize models::DeviceOptions::*field,
                                          models::StripTextSize value);
    QCoro::Task<platform::PrefStatus> set(models::SoundPack models::DeviceOptions::*field, models::SoundPack value);

signals:
    // Any option differs from before (a load that finds them as they were says nothing).
    void changed();
    // The first load is done.
    void firstLoaded();

private:
    void _adopt(const models::DeviceOptions& next);

    platform::LifeToken _life;
    platform::PreferenceStore* _prefs;
    models::DeviceOptions _options;
    bool _loaded = false;
};

}  // namespace corvane::services
