/*
 * Works out from the role, the demo flag and the last chosen tab what the setup frame shows, with
 * plain functions that keep no state. setupFrameParts() builds on visibleSetupTabs(), whose list
 * has at least one tab, so falling back to the first one is valid.
 */
#include "screens/setup/shell/setup_tab.h"

namespace corvane::screens::setup {

QString setupTabLabel(SetupTab tab) {
    switch (tab) {
        case SetupTab::buttons: return QStringLiteral("Buttons");
        case SetupTab::rooms: return QStringLiteral("Rooms & staff");
        case SetupTab::thisScreen: return QStringLiteral("This device only");
        case SetupTab::start: return QStringLiteral("Get started");
    }
    // Reached only by a value outside the enum, which gets an empty label.
    return {};
}

QString setupTabName(SetupTab tab) {
    switch (tab) {
        case SetupTab::buttons: return QStringLiteral("buttons");
        case SetupTab::rooms: return QStringLiteral("rooms");
        case SetupTab::thisScreen: return QStringLiteral("thisScreen");
        case SetupTab::start: return QStringLiteral("start");
    }
    return {};
}

std::optional<SetupTab> setupTabNamed(const QString& name) {
    // Searches through setupTabName(), so the names are spelled in one place and both directions
    // agree.
    for (SetupTab tab : kAllSetupTabs)
        if (setupTabName(tab) == name) return tab;
    return std::nullopt;
}

QList<SetupTab> visibleSetupTabs(models::Role role, bool demoTools) {
    if (!models::can(role, models::Capability::editBoard)) return {SetupTab::thisScreen};
    QList<SetupTab> tabs = {SetupTab::buttons, SetupTab::rooms, SetupTab::thisScreen};
    if (models::can(role, models::Capability::applyStarter) || demoTools) tabs << SetupTab::start;
    return tabs;
}

SetupFrameParts setupFrameParts(models::Role role, bool demoTools, SetupTab chosen) {
    SetupFrameParts parts;
    parts.tabs = visibleSetupTabs(role, demoTools);
    parts.shown = parts.tabs.contains(chosen) ? chosen : parts.tabs.constFirst();
    parts.helpBox = models::can(role, models::Capability::accountSettings);
    parts.tabBar = parts.tabs.size() >= 2;
    // A role that may not edit the board has one tab: no bar, but the note. An editor has three or
    // four tabs: the bar and no note.
    parts.memberNote = parts.tabs.size() == 1 && !models::can(role, models::Capability::editBoard);
    return parts;
}

std::optional<SetupTab> goToTab(const QString& name, const QList<SetupTab>& visible) {
    const std::optional<SetupTab> tab = setupTabNamed(name);
    if (!tab || !visible.contains(*tab)) return std::nullopt;
    return tab;
}

}  // namespace corvane::screens::setup
