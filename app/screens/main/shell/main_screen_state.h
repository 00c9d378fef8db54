#pragma once

#include "models/core/main_view.h"
#include "models/layout/device_options.h"
#include "services/page/page_connection_state.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace corvane::services {
class DeviceOptionsService;
}

namespace corvane::screens {

// The account's settings the screen follows.
struct MainAccountSettings {
    QList<int> roomTimers = {300, 600, 900, 1200, 1800, 2700, 3600};
    bool pagesPlacePatients = false;
    bool offerReplies = true;
    bool multipleRooms = false;
};

// What every part of the main screen reads: the device's options, the account's
// settings, the view shown and the link. Each value has one writer (the device
// options service, the settings loader, the views, the screen) and a changed signal; what a single part changes
// lives in that part. Construction starts nothing.
class MainScreenState final : public QObject {
    Q_OBJECT

public:
    explicit MainScreenState(services::DeviceOptionsService& deviceOptions, QObject* parent = nullptr);
    ~MainScreenState() override;

    // This device's options, as the session's one model holds them.
    const models::DeviceOptions& options() const;
    services::DeviceOptionsService& deviceOptions() const { return _deviceOptions; }
    // The parts apply the options again (the settings loader calls it once the view is settled).
    void announceDeviceOptions() { emit deviceOptionsChanged(); }
    const MainAccountSettings& accountSettings() const { return _accountSettings; }
    void setAccountSettings(const MainAccountSettings& settings);

    // This device's id, once read (the compact panel tells its own pages by it).
    const std::optional<QString>& myDeviceId() const { return _myDeviceId; }
    void setMyDeviceId(const QString& id) { _myDeviceId = id; }

    models::MainView mainView() const { return _mainView; }
    void setMainView(models::MainView view);

    services::PageConnectionState connectionState() const { return _connectionState; }
    void setConnectionState(services::PageConnectionState state);
    int reconnectLevel() const { return _reconnectLevel; }
    void setReconnectLevel(int level);
    bool longOutage() const { return _longOutage; }
    void setLongOutage(bool longOutage);
    // The floor plan and room list are being built out of sight.
    bool warmingUp() const { return _warmingUp; }
    void setWarmingUp(bool warmingUp);

signals:
    void deviceOptionsChanged();
    void accountSettingsLoaded();
    void mainViewChanged(corvane::models::MainView view);
    void connectionStateChanged(corvane::services::PageConnectionState state);
    void reconnectLevelChanged(int level);
    void longOutageChanged(bool longOutage);
    void warmingUpChanged(bool warmingUp);

private:
    services::DeviceOptionsService& _deviceOptions;
    MainAccountSettings _accountSettings;
    std::optional<QString> _myDeviceId;
    models::MainView _mainView = models::MainView::classic;
    services::PageConnectionState _connectionState = services::PageConnectionState::connected;
    int _reconnectLevel = 0;
    bool _longOutage = false;
    bool _warmingUp = false;
};

}  // namespace corvane::screens
