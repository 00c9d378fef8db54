/*
 * Checks who may do what: the rule for a role and a capability, the line shown to someone who
 * lacks it, and the widget that dims or hides a section accordingly. The tests steer all of this
 * through one AccountCurrent, which signIn changes. The gates are built once and never told to
 * refresh, so they have to follow the account themselves. Clicks go through the window rather than
 * straight to the section, so whatever lies over a section gets them first.
 */
#include "widgets/role_gate.h"
#include "services/auth/account_service.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using corvane::models::AccountMe;
using corvane::models::Capability;
using corvane::models::Role;
using corvane::services::AccountCurrent;
using namespace corvane::widgets;

namespace {

// Clicks whatever the window shows at the section's centre, as a real click would.
void clickAt(QWidget& window, QWidget* section) {
    // The window must be an ancestor of the section, or the mapping has no meaning. childAt then
    // finds the visible widget at that point, which may be something covering the section.
    const QPoint p = section->mapTo(&window, section->rect().center());
    QWidget* target = window.childAt(p);
    // childAt returns null where no child lies under the point, and the click then goes to the
    // window's own surface.
    if (!target) target = &window;
    QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, p));
}

// No role means signed out, which clears the account instead of storing one with an unknown role.
void signIn(AccountCurrent& account, std::optional<Role> role) {
    if (!role) return account.set(std::nullopt);
    account.set(AccountMe(QStringLiteral("acc-1"), QStringLiteral("a@b.c"), std::nullopt, *role));
}

}  // namespace

TEST(RoleGate, RoleRulesByRole) {
    AccountCurrent account;
    struct Row {
        std::optional<Role> role;
        Capability capability;
        bool can;
    };
    // A signed-out user may open account settings although a member may not, so having no role is
    // not simply the lowest rank. Billing is the row where an admin falls short of the owner.
    const Row rows[] = {
        {Role::owner, Capability::billing, true},           {Role::owner, Capability::manageTeam, true},
        {Role::admin, Capability::billing, false},          {Role::admin, Capability::designFloor, true},
        {std::nullopt, Capability::accountSettings, true},  {std::nullopt, Capability::billing, false},
        {Role::member, Capability::sendPage, true},         {Role::member, Capability::deviceLocalPrefs, true},
        {Role::member, Capability::accountSettings, false}, {Role::member, Capability::editBoard, false},
    };
    for (const Row& row : rows) {
        signIn(account, row.role);
        EXPECT_EQ(roleCan(account, row.capability), row.can) << int(row.capability);
    }
    // The last row leaves a member signed in, so the account is cleared first. currentRole has no
    // empty result: signed out comes back as Role::unknown, which callers must handle.
    signIn(account, std::nullopt);
    EXPECT_EQ(currentRole(account), Role::unknown);
}

TEST(RoleGate, DefaultLines) {
    EXPECT_EQ(roleGateDefaultLine(Capability::accountSettings),
              QStringLiteral("Account settings are managed by an admin. You can sign out below."));
    // Applying a starter shares the board editing line, while a capability without a line of its
    // own, as in the last check, gives an empty string.
    EXPECT_EQ(roleGateDefaultLine(Capability::applyStarter),
              QStringLiteral("Board editing is for admins. Your device settings are below."));
    EXPECT_EQ(roleGateDefaultLine(Capability::editChannelPreferences),
              QStringLiteral("Channels are managed by an admin."));
    EXPECT_EQ(roleGateDefaultLine(Capability::resetNumbers), QStringLiteral("Only an admin can start a new day."));
    EXPECT_EQ(roleGateDefaultLine(Capability::billing), QStringLiteral("Billing is managed by the account owner."));
    EXPECT_TRUE(roleGateDefaultLine(Capability::chooseSendChannel).isEmpty());
}

TEST(RoleGate, AMemberSeesTheSectionDimmedAndItIgnoresClicks) {
    AccountCurrent account;
    signIn(account, Role::member);
    QWidget window;
    // The layout belongs to the window and hands it each gate added, so the window on the stack
    // frees them all. The raw section pointer is used through every role change below, so a gate
    // must keep its child and not recreate it.
    auto* column = new QVBoxLayout(&window);
    auto* section = new QPushButton(QStringLiteral("Rename account"));
    auto* gate = new RoleGate(account, Capability::accountSettings, section, RoleGateMode::disable);
    auto* hidden =
        new RoleGate(account, Capability::billing, new QPushButton(QStringLiteral("Billing")), RoleGateMode::hide);
    auto* silent = new RoleGate(account, Capability::manageTeam, new QPushButton(QStringLiteral("Team")),
                                RoleGateMode::disable, QString());
    column->addWidget(gate);
    column->addWidget(hidden);
    column->addWidget(silent);
    window.resize(400, 300);
    // Shown before any click, because childAt passes over widgets that are not visible.
    window.show();

    EXPECT_FALSE(gate->allows());
    EXPECT_EQ(gate->lineShown(), QStringLiteral("Account settings are managed by an admin. You can sign out below."));
    EXPECT_NE(section->graphicsEffect(), nullptr) << "dimmed";
    EXPECT_EQ(section->focusPolicy(), Qt::NoFocus) << "nor reachable by keyboard";
    QSignalSpy clicked(section, &QPushButton::clicked);
    clickAt(window, section);
    EXPECT_EQ(clicked.size(), 0);
    EXPECT_TRUE(hidden->isHidden()) << "hide mode takes no space";
    EXPECT_TRUE(silent->lineShown().isEmpty()) << "an empty message shows only the dimmed child";

    // Signing in as the owner rebuilds every gate at once.
    signIn(account, Role::owner);
    EXPECT_TRUE(gate->allows());
    EXPECT_TRUE(gate->lineShown().isEmpty());
    EXPECT_EQ(section->graphicsEffect(), nullptr);
    EXPECT_NE(section->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(hidden->isHidden());
    EXPECT_TRUE(hidden->isVisible());
    // The same click at the same place now counts, which proves that the zero above came from the
    // gate and not from a missed target.
    clickAt(window, section);
    EXPECT_EQ(clicked.size(), 1);

    // An admin sees everything but billing.
    signIn(account, Role::admin);
    EXPECT_TRUE(gate->allows());
    EXPECT_TRUE(silent->allows());
    // Hidden, shown for the owner and hidden again: the gate has to follow a loss of rights as
    // well as a gain.
    EXPECT_TRUE(hidden->isHidden());
}
