#pragma once

// The four tabs of the setup screen and which of them a role sees.

#include "models/core/role.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::screens::setup {

// In tab order: the frame picks a tab's content by this order.
enum class SetupTab { buttons, rooms, thisScreen, start };

inline const QList<SetupTab> kAllSetupTabs = {SetupTab::buttons, SetupTab::rooms, SetupTab::thisScreen,
                                              SetupTab::start};

// "Buttons", "Rooms & staff", "This device only", "Get started".
QString setupTabLabel(SetupTab tab);
// The value's name: "buttons", "rooms", "thisScreen", "start".
QString setupTabName(SetupTab tab);
// The tab whose name equals the text exactly; none otherwise.
std::optional<SetupTab> setupTabNamed(const QString& name);

// Only This device for a role that may not edit the board; otherwise Buttons,
// Rooms and This device, and Get started behind them for a role that may apply
// starters or when the demo tools are on.
QList<SetupTab> visibleSetupTabs(models::Role role, bool demoTools);

// What the frame shows above the tab's content for a role.
struct SetupFrameParts {
    QList<SetupTab> tabs;
    SetupTab shown = SetupTab::buttons;
    bool helpBox = false;
    bool tabBar = false;
    bool memberNote = false;
};

// `chosen` is the tab chosen last; it is shown when visible, else the first
// visible tab, and it is never changed by this choice.
SetupFrameParts setupFrameParts(models::Role role, bool demoTools, SetupTab chosen);

// The go-to-tab rule: the named tab when it is among the visible ones; none otherwise.
std::optional<SetupTab> goToTab(const QString& name, const QList<SetupTab>& visible);

}  // namespace corvane::screens::setup
