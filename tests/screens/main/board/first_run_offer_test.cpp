// The first-run offer on an untouched stock board, against the local backend.

#include "models/layout/starter_merge.h"
#include "screens/main/board/board_fixture.h"
#include "support/await_task.h"

#include <gtest/gtest.h>

using namespace corvane;
using corvane::screens::FirstRunOffer;

namespace {

// Drives FirstRunOffer on layout A with a scripted answer in place of the dialog. A test stores a
// board, builds an offer from deps() and runs either maybeOfferFirstRun, which decides whether to
// ask, or applyFirstRun, which takes the choice directly. The outcome is read from the counter,
// the noted signal and the stored layout.
struct FirstRunTest : corvane::testing::BoardFixture {
    int asked = 0;
    QStringList notes;

    QList<models::LayoutItemSet> stockSets() const {
        const auto& columns = models::defaultBoardColumns();
        return {setOf(QStringLiteral("Who"), columns[0]), setOf(QStringLiteral("What"), columns[1]),
                setOf(QStringLiteral("Where"), columns[2])};
    }

    // canApply is captured by value because the callback is called after this function has
    // returned.
    screens::FirstRunDeps deps(bool canApply) {
        screens::FirstRunDeps d;
        d.page = service.get();
        d.prefs = &prefs;
        d.canApplyStarter = [canApply] { return canApply; };
        d.ask = [this](models::SoundPack) { return answer(this); };
        return d;
    }

    // A static coroutine that takes the fixture as a parameter: parameters are copied into the
    // coroutine frame, while a capturing lambda would have to outlive its own coroutine.
    static QCoro::Task<std::optional<models::FirstRunChoice>> answer(FirstRunTest* self) {
        ++self->asked;
        models::FirstRunChoice choice;
        choice.kind = models::StarterKind::dentalOffice;
        choice.roomCount = 3;
        co_return choice;
    }

    models::Layout currentLayout() {
        // ASSERT cannot be used in a function that returns a value, so a failed read records a
        // failure and hands back an empty layout.
        const auto layout = corvane::testing::awaitTask(service->layouts().queryLayoutById(kLayoutA));
        EXPECT_TRUE(layout);
        return layout.value_or(models::Layout());
    }
};

}  // namespace

TEST_F(FirstRunTest, OfferedOncePerDeviceOnlyForAStockBoardAndARoleThatMayApplyStarters) {
    struct Row {
        const char* name;
        bool stock;
        bool canApply;
        int wantAsked;
    };
    // The order matters: the row that asks comes last, since one offer is remembered on the device
    // and would hold later rows at 0. It also shows that the two rows before it left no such mark.
    const Row rows[] = {
        {"a changed board", false, true, 0},
        {"a role without starters", true, false, 0},
        {"a stock board and an owner", true, true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        asked = 0;
        giveLayoutButtons(row.stock ? stockSets() : officeSets());
        FirstRunOffer offer(deps(row.canApply));
        corvane::testing::awaitTask(offer.maybeOfferFirstRun(currentLayout()));
        EXPECT_EQ(asked, row.wantAsked);
    }
    // Applied: the board became the dental starter and the note says so.
    const models::Layout after = currentLayout();
    EXPECT_FALSE(models::isUntouchedDefaultBoard(after));
    EXPECT_FALSE(commands(QStringLiteral("ReplaceLayoutItemSets")).isEmpty());

    // Never again on this device, even from a new screen and a stock board.
    asked = 0;
    giveLayoutButtons(stockSets());
    FirstRunOffer again(deps(true));
    corvane::testing::awaitTask(again.maybeOfferFirstRun(currentLayout()));
    EXPECT_EQ(asked, 0);
}

TEST_F(FirstRunTest, ABoardChangedElsewhereIsNotReplaced) {
    giveLayoutButtons(officeSets());
    FirstRunOffer offer(deps(true));
    QSignalSpy noted(&offer, &FirstRunOffer::noted);
    models::FirstRunChoice choice;
    choice.kind = models::StarterKind::daySpa;
    // Calling applyFirstRun directly skips the check in maybeOfferFirstRun, so the refusal has to
    // come from its own look at the board.
    corvane::testing::awaitTask(offer.applyFirstRun(choice));
    ASSERT_EQ(noted.size(), 1);
    EXPECT_EQ(noted[0][0].toString(), FirstRunOffer::kChangedElsewhere);
}

TEST_F(FirstRunTest, AnAppliedStarterIsNoted) {
    giveLayoutButtons(stockSets());
    FirstRunOffer offer(deps(true));
    QSignalSpy noted(&offer, &FirstRunOffer::noted);
    models::FirstRunChoice choice;
    choice.kind = models::StarterKind::dentalOffice;
    corvane::testing::awaitTask(offer.applyFirstRun(choice));
    ASSERT_EQ(noted.size(), 1);
    EXPECT_TRUE(noted[0][0].toString().contains("as a Dental office")) << noted[0][0].toString().toStdString();
    const models::Layout after = currentLayout();
    ASSERT_EQ(after.itemSets().size(), 3);
    EXPECT_EQ(after.itemSets()[0].items().value(0).value(),
              models::starterSetFor(models::StarterKind::dentalOffice).who().value(0));
}
