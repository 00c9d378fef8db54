#pragma once

// Turns an office into one of the sample offices, step by step, and gives this
// computer the look and settings of one of its screens.

#include "models/layout/demo_seed.h"
#include "models/layout/layout.h"
#include "models/layout/layout_item_set.h"
#include "models/people/status_list.h"
#include "models/rooms/room_state.h"
#include "models/signals/channel_item.h"
#include "services/device/device_store.h"
#include "services/device/pack_stores.h"
#include "services/starters/settings_ops.h"
#include "services/stores/device_choice_stores.h"

#include <QPointer>

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::services {

struct DemoSeedStep {
    QString title;
    bool ok = false;
    // Why it failed; empty when ok, except "Already there." of the channel step.
    QString detail;
};

struct DemoSeedReport {
    QList<DemoSeedStep> steps;
    bool ok() const;
    QList<DemoSeedStep> failed() const;
};

// The board reads and writes of the page service the seeder uses besides the settings.
struct DemoBoardOps {
    std::function<QCoro::Task<std::optional<models::Layout>>(QString channelId)> layoutForChannel;
    std::function<QCoro::Task<std::optional<models::Layout>>()> emergencyLayout;
    std::function<QCoro::Task<bool>(QString layoutId, QList<models::LayoutItemSet> sets)> replaceLayoutItemSets;
    std::function<QCoro::Task<QList<models::ChannelItem>>()> channelItems;
    std::function<QCoro::Task<bool>(QString name)> createChannel;
};

// The seed's room-state labels (at most five) on the fixed ids, keeping only
// the alert flag of a configured state with the same id.
QList<models::RoomStateButton> demoRoomStates(const models::DemoSeed& seed,
                                              const QList<models::RoomStateButton>& configured);
// The account's other lists, then the seed's people and patient lists.
QList<models::StatusList> demoStatusLists(const models::DemoSeed& seed, const QList<models::StatusList>& existing);
// The emergency board's sets with the first (or a new "Messages" set) holding the seed's labels.
QList<models::LayoutItemSet> demoEmergencySets(const models::DemoSeed& seed, const models::Layout& emergency);

class DemoSeeder {
public:
    // The stores are views of `prefs`, which a quit may delete while a write waits.
    DemoSeeder(DemoBoardOps boards, SettingsOps settings, ThemeStore& themes, SoundStore& sounds,
               LayoutPresetStore& presets, DeviceStore& device, platform::PreferenceStore& prefs);

    // The seven steps, always all and in order; `channelId` is the channel whose board is shown.
    QCoro::Task<DemoSeedReport> applyAccount(models::DemoSeed seed, QString channelId);
    // This computer's settings for one screen of the sample office; throws when one was not
    // stored, or the preferences went meanwhile.
    QCoro::Task<void> applyDevice(models::DemoDeviceSettings settings, QString channelId);

private:
    QCoro::Task<DemoSeedStep> _buttonsStep(const models::DemoSeed& seed, std::optional<models::Layout> board,
                                           std::optional<models::Layout> emergency);
    QCoro::Task<DemoSeedStep> _roomStatesStep(const models::DemoSeed& seed);
    QCoro::Task<DemoSeedStep> _listsStep(const models::DemoSeed& seed);
    QCoro::Task<DemoSeedStep> _emergencyStep(const models::DemoSeed& seed, std::optional<models::Layout> emergency);
    QCoro::Task<DemoSeedStep> _channelStep(const models::DemoSeed& seed);

    DemoBoardOps _boards;
    SettingsOps _settings;
    ThemeStore& _themes;
    SoundStore& _sounds;
    LayoutPresetStore& _presets;
    DeviceStore& _device;
    QPointer<platform::PreferenceStore> _prefs;
};

}  // namespace corvane::services
