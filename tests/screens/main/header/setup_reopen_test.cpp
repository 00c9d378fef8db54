// Setup opened again from the main screen while the setup an emergency took
// away still writes, hidden: two computers of the sample office, the second
// sending the emergency. The new setup opens only once the hidden one's writes
// have landed, says so meanwhile, and shows (and keeps) what the first wrote.

#include "models/layout/layout.h"
#include "screens/main/header/config_chooser.h"
#include "screens/main/header/main_header.h"
#include "screens/main/header/settings_button.h"
#include "screens/main/incoming/incoming_takeover_view.h"
#include "screens/main/main_screen.h"
#include "screens/setup/buttons/buttons_tab.h"
#include "screens/setup/setup_screen.h"
#include "services/incoming/arrivals_desk.h"
#include "services/page/page_service.h"
#include "support/two_session_harness.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "ui/themed_button.h"
#include "widgets/alerts/emergency_takeover.h"
#include "widgets/corv_button.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

namespace corvane::testing {
namespace {

constexpr int kWhoColumn = 0;

bool waitForReopen(const std::function<bool()>& done) { return TwoSessionHarness::waitFor(done); }

// Settings, then "Setup", as the user opens it.
void pressSetup(OfficeSession& s) {
    s.mainScreen->header()->settingsButton()->click();
    ui::AppDialog* chooser = nullptr;
    ASSERT_TRUE(waitForReopen([&] { return (chooser = s.mainScreen->findChild<ui::AppDialog*>("configChooser")); }));
    QTest::mouseClick(chooser->findChild<widgets::CorvButton*>(QStringLiteral("config-Setup")), Qt::LeftButton);
}

// The setup shown, once its board has loaded.
screens::SetupScreen* shownSetup(OfficeSession& s) {
    screens::SetupScreen* setup = nullptr;
    waitForReopen([&] {
        setup = qobject_cast<screens::SetupScreen*>(s.navigator->current());
        return setup && !setup->buttons().mainLoading() && !s.navigator->isAnimating();
    });
    return setup;
}

void addWho(screens::SetupScreen& setup, const QString& label) {
    QList<models::LayoutItem>& who = setup.buttons().mainSets()[kWhoColumn].items;
    who << models::LayoutItem(label, who.size());
    setup.buttons().scheduleMainPersist();
}

QStringList storedWho(backend::LocalBackend& backend) {
    QStringList out;
    const backend::Layout* board =
        backend.state().account(SampleOffice::account)->layout(QStringLiteral("d23f0824-128b-4f33-8c5c-7fd0a6a3a450"));
    if (board && !board->itemSets.empty())
        for (const auto& one : board->itemSets[kWhoColumn]["Items"])
            out << QString::fromStdString(one["Value"].get<std::string>());
    return out;
}

TEST(SetupReopen, WaitsForTheSetupAnEmergencyTookAwayAndKeepsItsEdit) {
    TwoSessionHarness office;
    ASSERT_TRUE(office.start());
    OfficeSession& a = office.first();
    OfficeSession& b = office.second();
    // Front Desk alone carries the main board, so a save writes it in place.
    backend::Account* account = office.backend().state().account(SampleOffice::account);
    for (const QString& other : {SampleOffice::everyone, SampleOffice::hygiene})
        account->channel(other)->layoutId.clear();
    a.service->layouts().invalidateChannelCache();

    pressSetup(a);
    QPointer<screens::SetupScreen> first = shownSetup(a);
    ASSERT_TRUE(first);
    ASSERT_EQ(first->buttons().selectedChannelId(), std::optional<QString>(SampleOffice::master));
    // One board write is out, its answer held; the edit made meanwhile waits for it.
    office.backend().setRouteRule(QStringLiteral("/command#ReplaceLayoutItemSets"), backend::RouteRule::parkAnswer());
    addWho(*first, QStringLiteral("Dr. Kim"));
    ASSERT_TRUE(waitForReopen([&] { return office.backend().parkedAnswers() == 1; }));
    addWho(*first, QStringLiteral("Edit made first"));

    // The other computer's emergency takes the screen over: setup goes, hidden, still writing.
    ASSERT_FALSE(office.sendEmergency(b, QStringLiteral("Fire in room 2")).isEmpty());
    ASSERT_TRUE(waitForReopen([&] { return a.incoming->takeoverShowing() && a.navigator->current() == a.screen; }));
    ASSERT_TRUE(first) << "kept, hidden, until its saves end";
    a.takeoverView->takeover()->acknowledgeButton()->click();
    ASSERT_TRUE(waitForReopen([&] { return !a.incoming->takeoverShowing(); }));

    pressSetup(a);
    EXPECT_TRUE(waitForReopen([&] {
        return a.bars.contains(
            QStringLiteral("Setup is still saving the changes made before it closed. It opens once they are saved."));
    }));
    EXPECT_TRUE(runReadyEvents());
    EXPECT_EQ(a.navigator->current(), a.screen) << "no second setup while the first still writes";

    office.backend().clearRouteRules();
    office.backend().releaseParkedAnswers();
    screens::SetupScreen* second = shownSetup(a);
    ASSERT_TRUE(second);
    EXPECT_TRUE(waitForReopen([&] { return first.isNull(); })) << "the hidden setup went once quiet";
    QStringList shown;
    for (const auto& one : second->buttons().mainSets()[kWhoColumn].items) shown << one.value();
    EXPECT_TRUE(shown.contains(QStringLiteral("Edit made first"))) << shown.join(", ").toStdString();

    addWho(*second, QStringLiteral("Added after"));
    ASSERT_TRUE(waitForReopen([&] { return second->buttons().mainLoop().isQuiet(); }));
    const QStringList stored = storedWho(office.backend());
    EXPECT_TRUE(stored.contains(QStringLiteral("Edit made first"))) << stored.join(", ").toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("Added after"))) << stored.join(", ").toStdString();
}

}  // namespace
}  // namespace corvane::testing
