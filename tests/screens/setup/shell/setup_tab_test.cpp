/*
 * These tables pin how an account role picks the visible setup tabs, how the tabs are labelled and
 * named, and how a tab is found by its name. The tests call free functions and compare what they
 * return, so no widget, screen or backend is involved. The lookup test takes its owner list from
 * visibleSetupTabs, so a change to the role rule reaches that test as well.
 */
#include "screens/setup/shell/setup_tab.h"

#include <gtest/gtest.h>

namespace corvane::testing {

using models::Role;
using screens::setup::SetupTab;

TEST(SetupTabRules, RoleDecidesTabsNoteAndHelpBox) {
    using enum SetupTab;
    struct Case {
        Role role;
        bool demo;
        QList<SetupTab> tabs;
        bool help;
        bool bar;
        bool note;
    };
    const Case cases[] = {
        {Role::owner, false, {buttons, rooms, thisScreen, start}, true, true, false},
        {Role::admin, false, {buttons, rooms, thisScreen, start}, true, true, false},
        {Role::unknown, false, {buttons, rooms, thisScreen, start}, true, true, false},
        {Role::member, false, {thisScreen}, false, false, true},
        // The demo tools never open the board to a member.
        {Role::member, true, {thisScreen}, false, false, true},
    };
    for (const Case& c : cases) {
        // Buttons is passed as the tab asked for in each row. An owner's list starts with it,
        // while a member's list holds just thisScreen, so the last check also proves the fallback
        // to a tab the role can see.
        const auto parts = screens::setup::setupFrameParts(c.role, c.demo, buttons);
        SCOPED_TRACE(models::RoleLabel::name(c.role).toStdString());
        EXPECT_EQ(parts.tabs, c.tabs);
        EXPECT_EQ(parts.helpBox, c.help);
        EXPECT_EQ(parts.tabBar, c.bar);
        EXPECT_EQ(parts.memberNote, c.note);
        EXPECT_EQ(parts.shown, c.tabs.constFirst());
    }
}

TEST(SetupTabRules, LabelsAndNamesInTabOrder) {
    QStringList labels;
    QStringList names;
    for (SetupTab tab : screens::setup::kAllSetupTabs) {
        labels << screens::setup::setupTabLabel(tab);
        names << screens::setup::setupTabName(tab);
    }
    EXPECT_EQ(labels, (QStringList{"Buttons", "Rooms & staff", "This device only", "Get started"}));
    EXPECT_EQ(names, (QStringList{"buttons", "rooms", "thisScreen", "start"}));
}

TEST(SetupTabRules, GoToTabNeedsTheExactNameOfAVisibleTab) {
    const QList<SetupTab> member = {SetupTab::thisScreen};
    const QList<SetupTab> owner = screens::setup::visibleSetupTabs(Role::owner, false);
    struct Case {
        QString name;
        QList<SetupTab> visible;
        std::optional<SetupTab> expected;
    };
    // A name has to match in case and spacing and also be in the visible list: "rooms" is found
    // for an owner, but not for a member, and "Rooms" or " rooms" for neither.
    const Case cases[] = {
        {"rooms", member, std::nullopt},   {"thisScreen", member, SetupTab::thisScreen},
        {"rooms", owner, SetupTab::rooms}, {"Rooms", owner, std::nullopt},
        {" rooms", owner, std::nullopt},   {"", owner, std::nullopt},
        {"setup", owner, std::nullopt},    {"start", owner, SetupTab::start},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screens::setup::goToTab(c.name, c.visible), c.expected) << c.name.toStdString();
}

}  // namespace corvane::testing
