#pragma once

// This device's options as setup shows and changes them: the session's one model
// (services::DeviceOptionsService) read on opening and written through. Each handler
// shows the new value at once, everywhere the option shows, and writes it without
// waiting; a failed write is not reported (the value stays as chosen until the
// options are read again).

#include "models/layout/device_options.h"
#include "platform/life_token.h"

#include <QCoroTask>
#include <QObject>

namespace corvane::services {
class DeviceOptionsService;
}

namespace corvane::screens::setup {

class SetupContext;

class DeviceSettings final : public QObject {
    Q_OBJECT

public:
    DeviceSettings(SetupContext& context, services::DeviceOptionsService& options, QObject* parent = nullptr);
    ~DeviceSettings() override;

    // The options as last read or chosen; the defaults until the first read.
    const models::DeviceOptions& options() const;

    // Reads every option again (on opening, and after a starter wrote some);
    // started without waiting by the screen.
    QCoro::Task<void> load();

    // The handlers, each given the new value. `setFlag` serves every on/off option
    // without a rule of its own (written even when unchanged); `what` names the write
    // in the log.
    void setFlag(bool models::DeviceOptions::*field, bool on, const char* what);
    void toggleChannelSwitcherHidden(bool hidden);
    void pickStripTextSize(models::StripTextSize size);
    void setAlertVolume(double volume);
    QCoro::Task<void> pickSoundPack(models::SoundPack pack);

signals:
    // The options have been read: the account's room timers load next.
    void roomCardPrefsLoaded();
    void optionsChanged();

private:
    template <typename T>
    void _set(T models::DeviceOptions::*field, T value, const char* what);

    SetupContext& _context;
    services::DeviceOptionsService& _options;
    platform::LifeToken _life;
};

}  // namespace corvane::screens::setup
