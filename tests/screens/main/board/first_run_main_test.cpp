// The main screen offers the first-run dialog on a fresh office, and "Set up
// my office" gives the board the chosen starter.

#include "models/layout/starter_merge.h"
#include "services/auth/account_service.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/board_button.h"
#include "support/main_screen_fixture.h"
#include "support/test_pass.h"
#include "support/visible_press.h"
#include "widgets/setup/first_run_dialog.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

using namespace corvane;
using corvane::testing::boardColumn;
using corvane::testing::pressVisible;

namespace {

using FirstRunMainTest = corvane::testing::MainScreenFixture;
using corvane::backend::testing::TestOffice;

// Seeds the test office's layout A with three stock sets, opens the main screen for an owner and
// clicks through the first-run dialog by object name. The result is read back through a separate
// page service, so the check covers what was stored and not what the screen displays. Seeding has
// to come before open(), because a changed board gets no offer.
TEST_F(FirstRunMainTest, AFreshOfficeIsOfferedTheDialogAndGetsTheChosenStarter) {
    {
        // The block ends this service's lifetime before the screen opens.
        auto service = makePageService();
        const auto& columns = models::defaultBoardColumns();
        const QList<models::LayoutItemSet> stock = {boardColumn(QStringLiteral("Who"), columns[0]),
                                                    boardColumn(QStringLiteral("What"), columns[1]),
                                                    boardColumn(QStringLiteral("Where"), columns[2])};
        ASSERT_TRUE(corvane::testing::awaitTask(service->layouts().replaceLayoutItemSets(
            corvane::testing::testPass(), QString::fromLatin1(TestOffice::layoutA), stock)));
    }
    account.set(models::AccountMe(QString::fromLatin1(TestOffice::accountA), QString::fromLatin1(TestOffice::ownerA),
                                  QStringLiteral("Ada"), models::Role::owner));
    open(false, [this](screens::MainScreenDeps& d) { d.account = &account; });

    widgets::FirstRunDialog* dialog = nullptr;
    // The dialog comes up some time after open(), so the lookup is repeated. A child that exists
    // but is still hidden counts as not yet there.
    ASSERT_TRUE(waitUntil([&] {
        dialog = window->findChild<widgets::FirstRunDialog*>();
        return dialog && dialog->isVisible();
    }));
    ASSERT_TRUE(pressVisible(*dialog, QStringLiteral("first-run-kind-dentalOffice")));
    ASSERT_TRUE(pressVisible(*dialog, QStringLiteral("first-run-next")));
    ASSERT_TRUE(pressVisible(*dialog, QStringLiteral("first-run-next")));
    ASSERT_TRUE(pressVisible(*dialog, QStringLiteral("first-run-done")));

    const models::StarterSet& dental = models::starterSetFor(models::StarterKind::dentalOffice);
    auto service = makePageService();
    ASSERT_TRUE(waitUntil([&] {
        const auto layout =
            corvane::testing::awaitTask(service->layouts().queryLayoutById(QString::fromLatin1(TestOffice::layoutA)));
        // A failed read means "try again". The stock board also has three sets, so the size only
        // guards the index below; the Who values show that the starter arrived.
        if (!layout || layout->itemSets().size() != 3) return false;
        QStringList who;
        for (const auto& item : layout->itemSets()[0].items()) who << item.value();
        return who == dental.who();
    }));
}

}  // namespace
