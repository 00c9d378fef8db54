#pragma once

// The page service as the starters, the board editors, the sample-office seeder
// and the room-state recorder take it. The settings reads they rebuild from are
// the checked ones: a read the backend did not answer is none (or an error),
// never the defaults.

#include "services/boards/board_ops.h"
#include "services/page/page_service.h"
#include "services/people/floor_people.h"
#include "services/rooms/room_state_source.h"
#include "services/starters/demo_seeder.h"
#include "services/starters/settings_ops.h"

#include <QPointer>

namespace corvane::services {

// Each over the service, its writes made for the action whose pass it takes.
SettingsOps settingsOpsOf(SignalRPageService& service, ActionPass pass);
BoardOps boardOpsOf(SignalRPageService& service, ActionPass pass);
// The same reads, with no write: for a read made before any action.
BoardOps boardReadsOf(SignalRPageService& service);
DemoBoardOps demoBoardOpsOf(SignalRPageService& service, ActionPass pass);
// The sample-office seeder over this service and this computer's stores.
DemoSeeder demoSeederOf(SignalRPageService& service, ActionPass pass, ThemeStore& themes, SoundStore& sounds,
                        LayoutPresetStore& presets, DeviceStore& device, platform::PreferenceStore& prefs);
// The floor's people over this service: presence pages through its sender, at
// its network time. Once the service is gone a broadcast answers false.
FloorPeople floorPeopleOf(SignalRPageService& service, PresenceStore& store);

// Reads fail by throwing, as the recorder expects, also once the service is gone.
class PageRoomStateSource final : public RoomStateSource {
    Q_OBJECT

public:
    explicit PageRoomStateSource(SignalRPageService& service, QObject* parent = nullptr);

    QCoro::Task<models::RoomStateConfig> roomStateConfig() override;
    QCoro::Task<std::optional<models::Layout>> mainLayout() override;
    QCoro::Task<QList<models::StatusList>> statusLists() override;
    QCoro::Task<QList<models::NotifySignalBroadcasted>> roomStateHistory(
        std::optional<QString> roomStateChannelId) override;
    models::Timestamp netNow() const override;

private:
    QPointer<SignalRPageService> _service;
};

}  // namespace corvane::services
