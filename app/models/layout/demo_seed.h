#pragma once

// The sample offices with which an office can be shown off on several screens:
// a starter-shaped board, states, a sample channel, a floor plan in two rows and
// the settings each kind of demonstration screen takes. Each is written in the
// industry list beside its kind's starter, whose words it shares.

#include "models/board/layout_preset.h"
#include "models/floor/floor_plan.h"
#include "models/layout/packs.h"
#include "models/layout/starter_set.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>

namespace corvane::models {

enum class DemoScreenRole { frontDesk, roomTablet, hallwayScreen, staffPhone };

inline constexpr std::array<DemoScreenRole, 4> kAllDemoScreenRoles = {
    DemoScreenRole::frontDesk, DemoScreenRole::roomTablet, DemoScreenRole::hallwayScreen, DemoScreenRole::staffPhone};

struct DemoScreenRoleInfo {
    static QString label(DemoScreenRole role);
};

struct DemoDeviceSettings {
    ThemePack themePack = ThemePack::classicDim;
    SoundPack soundPack = SoundPack::classic;
    LayoutPreset layoutPreset = LayoutPreset::classic;
    // The main view's stored id ("classic", "plan", "list", "history", "cards"):
    // the view enumeration belongs to the device preferences above this layer.
    QString mainView;
    double alertVolume = 0.5;
    bool quickRepliesShown = true;
    friend bool operator==(const DemoDeviceSettings&, const DemoDeviceSettings&) = default;
};

// A sample office whole: its kind's starter words with the office's own people and rooms.
struct DemoSeed {
    StarterKind starterKind;
    QStringList who;
    QStringList what;
    QStringList where;
    QStringList roomStates;
    QStringList peopleStates;
    QList<StarterState> patientStates;
    QString patientListName;
    QStringList quickReplies;
    QStringList emergencyButtons;
    QString channelName;
    QStringList planTopRow;
    QStringList planBottomRow;
    QMap<DemoScreenRole, DemoDeviceSettings> devices;

    // The starter of the seed's kind with the seed's columns, states, replies and client word.
    StarterSet starter() const;
};

// Every sample office, in the order the setup screen lists them.
const QList<DemoSeed>& demoSeeds();
// The kind's sample office; the first one for a kind that has none.
const DemoSeed& demoSeedFor(StarterKind kind);

// The seed's locked plan: its two rows of 288 x 192 rooms (other where labels
// join the shorter row), "Lobby" as the waiting room and a hallway between.
FloorPlan demoFloorLayout(const DemoSeed& seed);

}  // namespace corvane::models
