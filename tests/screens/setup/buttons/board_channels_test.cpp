// The board editor when reads cross a channel switch and when another computer
// changes the boards: a late read never lands under another channel, a save
// never goes to a board the channel no longer carries, what is shared is never
// guessed from a failed read, and only buttons changed here are synced. The
// second computer is its own signed-in page service on the same local backend.

#include "backend/backend_test_support.h"
#include "models/layout/layout.h"
#include "screens/setup/buttons/board_editor.h"
#include "screens/setup/buttons/board_section.h"
#include "screens/setup/buttons/buttons_tab.h"
#include "screens/setup/buttons/shared_button_editor.h"
#include "screens/setup/setup_fixture.h"
#include "screens/setup/shell/label_dialog.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/test_pass.h"
#include "ui/app_dialog.h"
#include "ui/snack_bar_messenger.h"
#include "widgets/corv_button.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

#include <algorithm>

// Named: the unity build puts this file beside the other setup tests.
namespace corvane::testing::board_channels {

namespace {

using backend::testing::TestOffice;
using models::LayoutItem;
using screens::setup::BoardEditor;

const QString kLayoutA = QString::fromLatin1(TestOffice::layoutA);
const QString kHygieneBoard = QStringLiteral("20000000-0000-4000-8000-0000000000b0");
const QString kFrontDesk = QString::fromLatin1(TestOffice::masterA);
const QString kHygiene = QString::fromLatin1(TestOffice::userChannelA);

models::LayoutItemSet setOf(const QString& name, QList<LayoutItem> items) {
    return models::LayoutItemSet(name, 1, QStringLiteral("white"), QStringLiteral("black"), QString(),
                                 std::move(items));
}

LayoutItem renamed(const LayoutItem& one, const QString& value) {
    return LayoutItem(value, one.sortOrder(), one.sound(), one.tag());
}

QStringList labelsOf(const QList<LayoutItem>& items) {
    QStringList out;
    for (const auto& one : items) out << one.value();
    return out;
}

struct BoardChannelsTest : SetupFixture {
    platform::MemoryPreferenceStore otherPrefs;
    std::unique_ptr<services::SignalRPageService> other;

    void TearDown() override {
        if (other) corvane::testing::awaitTask(other->dispose());
        other.reset();
        SetupFixture::TearDown();
    }

    // Anna (shr00001) stands on Front Desk's board beside Ben, and on Hygiene's.
    void openWithAnnaShared() {
        setBoard(kLayoutA, models::Json::array({column(QStringLiteral("Who"),
                                                       models::Json::array({item("Anna", 0, "bid=shr00001;"),
                                                                            item("Ben", 1, "bid=own00001;")}))}));
        setBoard(kHygieneBoard, models::Json::array({column(QStringLiteral("Who"),
                                                            models::Json::array({item("Anna", 0, "bid=shr00001;")}))}));
        carry(TestOffice::userChannelA, kHygieneBoard);
        open();
    }

    // A save forks Front Desk's board, Anna keeping her shared id there.
    void expectForkKeepsAnna() {
        BoardEditor& editor = board();
        editor.scheduleMainPersist();
        EXPECT_TRUE(waitUntil([&] { return editor.loop().isQuiet(); }));
        EXPECT_TRUE(editor.loop().lastRunOk());
        const QString forked = office().channel(kFrontDesk)->layoutId;
        ASSERT_NE(forked, kLayoutA);
        const auto sets = corvane::testing::awaitTask(service->layouts().queryLayoutById(forked));
        ASSERT_TRUE(sets && !sets->itemSets().isEmpty());
        EXPECT_EQ(sets->itemSets()[0].items()[0].buttonId(), std::optional<QString>(QStringLiteral("shr00001")))
            << "Anna stays one button on both channels";
    }

    void carry(const char* channel, const QString& layoutId) {
        office().channel(QString::fromLatin1(channel))->layoutId = layoutId;
    }

    // The second computer of the office, signed in as the same owner.
    services::SignalRPageService& otherComputer() {
        if (!other) {
            services::PageServiceEnvironment env;
            env.apiBase = QUrl(backend->baseUrl());
            other =
                std::make_unique<services::SignalRPageService>(std::make_unique<services::DeliveryCoordinator>(),
                                                               std::make_unique<services::Session>(), otherPrefs, env);
            services::Session& session = other->session();
            session.applyAccountChannelIds(TestOffice::accountChannelA, TestOffice::emergencyA, TestOffice::masterA);
            session.accountId = QString::fromLatin1(TestOffice::accountA);
            other->adoptPreparedSession(backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA),
                                        QStringLiteral("dev-2"), QStringLiteral("Back PC"));
        }
        return *other;
    }

    // The other computer's fork: a board of Front Desk's own holding Zoe, assigned to it.
    bool forkFrontDeskElsewhere(const QString& forked) {
        services::SignalRPageService& back = otherComputer();
        return corvane::testing::awaitTask(back.layouts().createLayout(
                   corvane::testing::testPass(), forked, QStringLiteral("Front Desk Main"),
                   {setOf(QStringLiteral("Who"), {LayoutItem(QStringLiteral("Zoe"), 0)})})) &&
               corvane::testing::awaitTask(
                   back.layouts().assignLayoutToChannel(corvane::testing::testPass(), kFrontDesk, forked));
    }

    BoardEditor& board() { return screen->buttons().board(); }

    QStringList storedLabels(const QString& layoutId, int col = 0) {
        QStringList out;
        if (const backend::Layout* layout = office().layout(layoutId))
            if (layout->itemSets.size() > std::size_t(col))
                for (const auto& one : layout->itemSets[std::size_t(col)]["Items"])
                    out << QString::fromStdString(one["Value"].get<std::string>());
        return out;
    }

    QStringList shownLabels(int col = 0) {
        return board().mainSets().size() > col ? labelsOf(board().mainSets()[col].items) : QStringList{};
    }
};

struct LateReadCase {
    const char* name;
    bool refresh;  // a background refresh of Front Desk, else the first load of Hygiene
};

class LateBoardRead : public BoardChannelsTest, public ::testing::WithParamInterface<LateReadCase> {};

// A slow read of one channel's board ends after another channel was chosen:
// it is dropped, the editor shows the chosen channel's board, and the next edit
// is written there and nowhere else.
TEST_P(LateBoardRead, IsDroppedOnceAnotherChannelIsSelected) {
    const LateReadCase& c = GetParam();
    carry(TestOffice::accountChannelA, QString());
    setBoard(kLayoutA, models::Json::array({column(QStringLiteral("Who"), models::Json::array({item("Anna", 0)}))}));
    setBoard(kHygieneBoard,
             models::Json::array({column(QStringLiteral("Who"), models::Json::array({item("Eve", 0)}))}));
    carry(TestOffice::userChannelA, kHygieneBoard);
    open();
    BoardEditor& editor = board();
    ASSERT_EQ(shownLabels(), QStringList{QStringLiteral("Anna")});
    // The other boards' read that follows the load is over before a read is held.
    corvane::testing::awaitTask(editor.otherLayouts());

    const QString chosen = c.refresh ? kHygiene : kFrontDesk;
    const QString chosenBoard = c.refresh ? kHygieneBoard : kLayoutA;
    // The read of the channel left (Front Desk's refresh, or Hygiene's first load) is held.
    backend->setRouteRule(QStringLiteral("/query#QueryLayout"), backend::RouteRule::parkAnswer());
    [[maybe_unused]] auto slowRead = c.refresh ? editor.loadMain(true) : editor.selectChannel(kHygiene);
    ASSERT_TRUE(waitUntil([&] { return backend->parkedAnswers() == 1; }));
    backend->clearRouteRules();
    // Then the other channel is chosen, whose read comes back at once.
    bool switched = false;
    [[maybe_unused]] auto switching = [](BoardEditor* e, QString id, bool* done) -> QCoro::Task<void> {
        co_await e->selectChannel(id);
        *done = true;
    }(&editor, chosen, &switched);
    ASSERT_TRUE(waitUntil([&] { return switched; }));
    ASSERT_EQ(editor.selectedChannelId(), std::optional<QString>(chosen));
    EXPECT_EQ(backend->releaseParkedAnswers(), 1);
    EXPECT_TRUE(settle());
    EXPECT_TRUE(waitUntil([&] { return !editor.mainLoading(); }));
    ASSERT_TRUE(editor.mainLayout());
    EXPECT_EQ(editor.mainLayout()->layoutId(), chosenBoard) << "the late read did not land";
    const QString chosenLabel = c.refresh ? QStringLiteral("Eve") : QStringLiteral("Anna");
    EXPECT_EQ(shownLabels(), QStringList{chosenLabel});

    editor.mainSets()[0].items << LayoutItem(QStringLiteral("Dan"), 1);
    editor.scheduleMainPersist();
    EXPECT_TRUE(waitUntil([&] { return editor.loop().isQuiet(); }));
    EXPECT_TRUE(commandsNamed(QStringLiteral("CreateLayout")).isEmpty()) << "nothing forked";
    EXPECT_EQ(storedLabels(chosenBoard), (QStringList{chosenLabel, QStringLiteral("Dan")}));
    EXPECT_EQ(storedLabels(c.refresh ? kLayoutA : kHygieneBoard),
              QStringList{c.refresh ? QStringLiteral("Anna") : QStringLiteral("Eve")})
        << "the other channel's board is untouched";
}

INSTANTIATE_TEST_SUITE_P(Table, LateBoardRead,
                         ::testing::Values(LateReadCase{"firstLoad", false}, LateReadCase{"refresh", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ForkedElsewhereCase {
    const char* name;
    bool sharedWithAccountChannel;  // else nobody carries the old board after the fork
};

class ForkedElsewhere : public BoardChannelsTest, public ::testing::WithParamInterface<ForkedElsewhereCase> {};

// The other computer gives Front Desk a board of its own while this one shows
// the old board: this computer's next edit writes nothing, forks nothing, shows
// the board the channel now carries and says why.
TEST_P(ForkedElsewhere, TheNextEditWritesNothingAndReloads) {
    const ForkedElsewhereCase& c = GetParam();
    if (!c.sharedWithAccountChannel) carry(TestOffice::accountChannelA, QString());
    setBoard(kLayoutA, models::Json::array({column(QStringLiteral("Who"), models::Json::array({item("Anna", 0)}))}));
    open();
    BoardEditor& editor = board();
    ASSERT_EQ(shownLabels(), QStringList{QStringLiteral("Anna")});

    const QString forked = QStringLiteral("40000000-0000-4000-8000-0000000000f0");
    ASSERT_TRUE(forkFrontDeskElsewhere(forked));
    // This computer's list is read afresh (no notice reached it).
    service->layouts().invalidateChannelCache();
    backend->clearRequests();

    editor.mainSets()[0].items << LayoutItem(QStringLiteral("Dan"), 1);
    editor.scheduleMainPersist();
    EXPECT_TRUE(waitUntil([&] {
        return editor.loop().isQuiet() && !editor.mainLoading() && editor.mainLayout() &&
               editor.mainLayout()->layoutId() == forked;
    }));
    EXPECT_TRUE(commandsNamed(QStringLiteral("CreateLayout")).isEmpty());
    EXPECT_TRUE(commandsNamed(QStringLiteral("ReplaceLayoutItemSets")).isEmpty());
    EXPECT_TRUE(commandsNamed(QStringLiteral("AssignLayoutToChannel")).isEmpty());
    EXPECT_EQ(office().channel(kFrontDesk)->layoutId, forked);
    EXPECT_EQ(storedLabels(forked), QStringList{QStringLiteral("Zoe")});
    EXPECT_EQ(shownLabels(), QStringList{QStringLiteral("Zoe")});
    EXPECT_FALSE(editor.unsaved());
    EXPECT_TRUE(waitUntil([&] {
        return messenger->currentText().startsWith(
            QStringLiteral("Not saved: another device changed the buttons of Front Desk."));
    })) << messenger->currentText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, ForkedElsewhere,
                         ::testing::Values(ForkedElsewhereCase{"stillSharedElsewhere", true},
                                           ForkedElsewhereCase{"carriedByNobody", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The hub's channel-changed notice (the list read again, then the channel
// updates) makes the editor show the channel's new board without an edit.
TEST_F(BoardChannelsTest, TheChannelNoticeReloadsABoardTheChannelNoLongerCarries) {
    setBoard(kLayoutA, models::Json::array({column(QStringLiteral("Who"), models::Json::array({item("Anna", 0)}))}));
    open();
    BoardEditor& editor = board();
    const QString forked = QStringLiteral("40000000-0000-4000-8000-0000000000f1");
    ASSERT_TRUE(forkFrontDeskElsewhere(forked));
    service->layouts().invalidateChannelCache();
    service->events().publishChannelUpdates();
    EXPECT_TRUE(waitUntil([&] { return editor.mainLayout() && editor.mainLayout()->layoutId() == forked; }));
    EXPECT_EQ(shownLabels(), QStringList{QStringLiteral("Zoe")});
}

struct OthersFailCase {
    const char* name;
    const char* route;
    bool dropList;  // the channel list is read again (and fails), else a board read fails
};

class OthersReadFails : public BoardChannelsTest, public ::testing::WithParamInterface<OthersFailCase> {};

// Reading the other boards fails after the shared ids were known: they stay as
// they were, and the fork that follows keeps Anna's shared id.
TEST_P(OthersReadFails, LeavesTheSharedIdsAndTheForkKeepsThem) {
    const OthersFailCase& c = GetParam();
    openWithAnnaShared();
    BoardEditor& editor = board();
    ASSERT_TRUE(waitUntil([&] { return editor.sharedIds().contains(QStringLiteral("shr00001")); }));

    if (c.dropList) service->layouts().invalidateChannelCache();
    backend->setRouteRule(QString::fromLatin1(c.route), backend::RouteRule::forceStatus(500));
    corvane::testing::awaitTask(editor.otherLayouts(true));
    backend->clearRouteRules();
    EXPECT_TRUE(editor.sharedIds().contains(QStringLiteral("shr00001"))) << "a failed read shares nothing less";

    editor.mainSets()[0].items << LayoutItem(QStringLiteral("Dan"), 2);
    expectForkKeepsAnna();
}

INSTANTIATE_TEST_SUITE_P(Table, OthersReadFails,
                         ::testing::Values(OthersFailCase{"channelList", "/query#QueryChannelList", true},
                                           OthersFailCase{"board", "/query#QueryLayout", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The other boards were never read in full for the board shown: a save that
// would fork writes nothing rather than renew Anna's shared id, and the next
// save, with every board read, forks keeping it.
TEST_F(BoardChannelsTest, NoForkWhileWhatIsSharedIsUnknown) {
    openWithAnnaShared();
    BoardEditor& editor = board();
    corvane::testing::awaitTask(editor.selectChannel(kHygiene));
    corvane::testing::awaitTask(editor.otherLayouts());
    // Back to Front Desk: its board reads well, the other board's read then fails.
    backend->setRouteRule(QStringLiteral("/query#QueryLayout"), backend::RouteRule::parkAnswer());
    [[maybe_unused]] auto switching = editor.selectChannel(kFrontDesk);
    ASSERT_TRUE(waitUntil([&] { return backend->parkedAnswers() == 1; }));
    backend::RouteRule failing = backend::RouteRule::parkAnswer();
    failing.status = 500;
    backend->setRouteRule(QStringLiteral("/query#QueryLayout"), failing);
    backend->releaseParkedAnswers();
    ASSERT_TRUE(waitUntil([&] { return !editor.mainLoading() && backend->parkedAnswers() == 1; }));
    backend->clearRouteRules();
    editor.mainSets()[0].items << LayoutItem(QStringLiteral("Dan"), 2);
    editor.scheduleMainPersist();
    backend->releaseParkedAnswers();
    EXPECT_TRUE(waitUntil([&] { return !editor.loop().isRunning(); }));
    EXPECT_TRUE(commandsNamed(QStringLiteral("CreateLayout")).isEmpty()) << "no fork with the shared ids unknown";
    EXPECT_EQ(office().channel(kFrontDesk)->layoutId, kLayoutA);

    expectForkKeepsAnna();
}

// The other computer renamed the shared Anna on Hygiene and its copy to Front
// Desk did not land. A save of something else here leaves Hygiene's name; a
// rename here reaches Hygiene.
TEST_F(BoardChannelsTest, OnlySharedButtonsChangedHereAreSynced) {
    carry(TestOffice::accountChannelA, QString());
    openWithAnnaShared();
    BoardEditor& editor = board();
    ASSERT_TRUE(waitUntil([&] { return editor.sharedIds().contains(QStringLiteral("shr00001")); }));

    // The other computer's save of Hygiene; its sync to Front Desk failed.
    services::SignalRPageService& back = otherComputer();
    ASSERT_TRUE(corvane::testing::awaitTask(back.layouts().replaceLayoutItemSets(
        corvane::testing::testPass(), kHygieneBoard,
        {setOf(QStringLiteral("Who"),
               {LayoutItem(QStringLiteral("Anna K"), 0, QStringLiteral("none"), QStringLiteral("bid=shr00001;"))})})));

    editor.mainSets()[0].items[1] = renamed(editor.mainSets()[0].items[1], QStringLiteral("Benny"));
    editor.scheduleMainPersist();
    EXPECT_TRUE(waitUntil([&] { return editor.loop().isQuiet(); }));
    EXPECT_TRUE(settle());
    EXPECT_EQ(storedLabels(kLayoutA), (QStringList{QStringLiteral("Anna"), QStringLiteral("Benny")}));
    EXPECT_EQ(storedLabels(kHygieneBoard), QStringList{QStringLiteral("Anna K")}) << "not reverted from here";

    editor.mainSets()[0].items[0] = renamed(editor.mainSets()[0].items[0], QStringLiteral("Anna B"));
    editor.scheduleMainPersist();
    EXPECT_TRUE(waitUntil([&] { return editor.loop().isQuiet(); }));
    EXPECT_TRUE(waitUntil([&] { return storedLabels(kHygieneBoard) == QStringList{QStringLiteral("Anna B")}; }))
        << "a rename made here still reaches the other board";
}

// "Add from another channel" onto a column holding a button of the same name
// asks first; declined, the column keeps its own button with its id and sound.
TEST_F(BoardChannelsTest, AddingOverASameNamedButtonAsksBeforeReplacing) {
    carry(TestOffice::accountChannelA, QString());
    setBoard(kLayoutA,
             models::Json::array({column(
                 QStringLiteral("Who"),
                 models::Json::array({models::Json{
                     {"Value", "Anna"}, {"SortOrder", 0}, {"Sound", "chime"}, {"Tag", "bid=own00001;hidden;"}}}))}));
    setBoard(
        kHygieneBoard,
        models::Json::array({column(QStringLiteral("Who"), models::Json::array({item("Anna", 0, "bid=shr00002;")}))}));
    carry(TestOffice::userChannelA, kHygieneBoard);
    open();
    BoardEditor& editor = board();
    const auto bucket = corvane::testing::awaitTask(editor.sharing().loadBucket(false));
    ASSERT_EQ(bucket.size(), 1);
    const int before = editor.loop().generation();

    std::optional<std::optional<LayoutItem>> placed;
    [[maybe_unused]] auto adding = [](BoardEditor* e, services::BucketButton b,
                                      std::optional<std::optional<LayoutItem>>* out) -> QCoro::Task<void> {
        *out = co_await e->sharing().addShared(b, 0);
    }(&editor, bucket[0], &placed);
    screens::setup::ConfirmDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = window->findChild<screens::setup::ConfirmDialog*>();
        return (dialog && dialog->isVisible()) || placed.has_value();
    }));
    ASSERT_FALSE(placed.has_value()) << "replaced without asking";
    auto* cancel = dialog->findChild<widgets::CorvButton*>(QStringLiteral("setup-confirm-cancel"));
    ASSERT_TRUE(cancel);
    QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
    ASSERT_TRUE(waitUntil([&] { return placed.has_value(); }));
    EXPECT_FALSE(placed->has_value());
    ASSERT_EQ(editor.mainSets()[0].items.size(), 1);
    const LayoutItem kept = editor.mainSets()[0].items[0];
    EXPECT_EQ(kept.buttonId(), std::optional<QString>(QStringLiteral("own00001")));
    EXPECT_EQ(kept.sound(), QStringLiteral("chime"));
    EXPECT_EQ(editor.loop().generation(), before) << "nothing to save";
}

// What a dialog over the board answers, and how.
struct DialogAnswerCase {
    const char* name;
    std::function<QCoro::Task<void>(screens::setup::BoardSection&)> open;
    std::function<void(QWidget& window)> answer;
};

class DialogOverAnotherBoard : public BoardChannelsTest, public ::testing::WithParamInterface<DialogAnswerCase> {};

// A save finds that the other computer gave Front Desk a board of its own while
// a dialog for Ben is open here. The dialog's answer goes to Ben on the board it
// was opened on, never to whatever stands in his place on the other board; that
// save writes nothing either, and the note says the change was not saved.
TEST_P(DialogOverAnotherBoard, AnswersTheButtonItWasOpenedFor) {
    const DialogAnswerCase& c = GetParam();
    carry(TestOffice::accountChannelA, QString());
    setBoard(kLayoutA, models::Json::array({column(QStringLiteral("Who"), models::Json::array({item("Ben", 0)})),
                                            column(QStringLiteral("What"), models::Json::array({item("Come", 0)}))}));
    open();
    BoardEditor& editor = board();
    corvane::testing::awaitTask(editor.otherLayouts());
    const QString forked = QStringLiteral("40000000-0000-4000-8000-0000000000f2");
    services::SignalRPageService& back = otherComputer();
    ASSERT_TRUE(corvane::testing::awaitTask(
        back.layouts().createLayout(corvane::testing::testPass(), forked, QStringLiteral("Front Desk Main"),
                                    {setOf(QStringLiteral("Who"), {LayoutItem(QStringLiteral("Yan"), 0)}),
                                     setOf(QStringLiteral("What"), {LayoutItem(QStringLiteral("Go"), 0)})})));
    ASSERT_TRUE(corvane::testing::awaitTask(
        back.layouts().assignLayoutToChannel(corvane::testing::testPass(), kFrontDesk, forked)));
    // No notice reached this computer; its save's read of the channel list is held.
    service->layouts().invalidateChannelCache();
    backend::RouteRule held = backend::RouteRule::parkAnswer();
    held.times = 1;
    backend->setRouteRule(QStringLiteral("/query#QueryChannelList"), held);
    editor.mainSets()[1].items << LayoutItem(QStringLiteral("Wait"), 1);
    editor.scheduleMainPersist();
    ASSERT_TRUE(waitUntil([&] { return backend->parkedAnswers() == 1; }));

    auto dialogTask = c.open(screen->buttons().boardSection());
    ASSERT_TRUE(waitUntil([&] {
        const auto dialogs = window->findChildren<ui::AppDialog*>();
        return std::any_of(dialogs.cbegin(), dialogs.cend(), [](ui::AppDialog* d) { return d->isVisible(); });
    }));
    // The save ends while the dialog shows: it wrote nothing.
    backend->releaseParkedAnswers();
    ASSERT_TRUE(waitUntil([&] { return !editor.loop().isRunning(); }));
    EXPECT_TRUE(settle());
    c.answer(*window);
    corvane::testing::awaitTask(std::move(dialogTask));
    EXPECT_TRUE(waitUntil([&] {
        return editor.loop().isQuiet() && !editor.mainLoading() && editor.mainLayout() &&
               editor.mainLayout()->layoutId() == forked;
    }));
    EXPECT_TRUE(settle());
    EXPECT_EQ(storedLabels(forked, 0), QStringList{QStringLiteral("Yan")}) << "the other board is untouched";
    EXPECT_EQ(storedLabels(forked, 1), QStringList{QStringLiteral("Go")});
    EXPECT_EQ(storedLabels(kLayoutA, 0), QStringList{QStringLiteral("Ben")});
    EXPECT_EQ(shownLabels(0), QStringList{QStringLiteral("Yan")}) << "the board the channel carries now";
    EXPECT_TRUE(messenger->hasBar(QStringLiteral(
        "Not saved: another device changed the buttons of Front Desk. They show as they are now; make your change "
        "again.")))
        << messenger->currentText().toStdString();
}

// A dialog's button: a CorvButton or a plain button.
void pressIn(QWidget& window, const char* key) {
    QWidget* button = window.findChild<widgets::CorvButton*>(QString::fromLatin1(key));
    if (!button) button = window.findChild<QAbstractButton*>(QString::fromLatin1(key));
    ASSERT_TRUE(button && button->isVisible()) << key;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// The rename dialog's answer: Ben becomes Benjamin.
void renameToBenjamin(QWidget& window) {
    auto* dialog = window.findChild<screens::setup::LabelDialog*>();
    ASSERT_TRUE(dialog);
    dialog->findChild<QLineEdit*>(QStringLiteral("label-dialog-label"))->setText(QStringLiteral("Benjamin"));
    dialog->submit();
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialogOverAnotherBoard,
    ::testing::Values(DialogAnswerCase{"rename", [](screens::setup::BoardSection& s) { return s.openMainDialog(0, 0); },
                                       renameToBenjamin},
                      DialogAnswerCase{"delete", [](screens::setup::BoardSection& s) { return s.mainRemove(0, 0); },
                                       [](QWidget& window) { pressIn(window, "setup-confirm-ok"); }},
                      DialogAnswerCase{"move", [](screens::setup::BoardSection& s) { return s.moveItem(0, 0); },
                                       [](QWidget& window) { pressIn(window, "setup-move-0"); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A dialog's answer after this computer's own fork, and where Ben stands then.
struct ForkDialogCase {
    const char* name;
    std::function<QCoro::Task<void>(screens::setup::BoardSection&)> open;
    std::function<void(QWidget& window)> answer;
    QStringList who;
    QStringList what;
};

class DialogOverAFork : public BoardChannelsTest, public ::testing::WithParamInterface<ForkDialogCase> {};

// The board three channels carry, every button with an id, and a dialog for Ben
// open while the first save forks it (renewing Ben's id): the answer lands on Ben
// on the new board, and no note says he is gone.
TEST_P(DialogOverAFork, LandsOnTheSameButton) {
    const ForkDialogCase& c = GetParam();
    setBoard(kLayoutA, models::Json::array(
                           {column(QStringLiteral("Who"), models::Json::array({item("Ben", 0, "bid=own00001;"),
                                                                               item("Cat", 1, "bid=own00002;")})),
                            column(QStringLiteral("What"), models::Json::array({item("Come", 0, "bid=own00003;")}))}));
    carry(TestOffice::userChannelA, kLayoutA);
    open();
    BoardEditor& editor = board();
    corvane::testing::awaitTask(editor.otherLayouts());

    auto dialogTask = c.open(screen->buttons().boardSection());
    ASSERT_TRUE(waitUntil([&] {
        const auto dialogs = window->findChildren<ui::AppDialog*>();
        return std::any_of(dialogs.cbegin(), dialogs.cend(), [](ui::AppDialog* d) { return d->isVisible(); });
    }));
    // An edit made before the dialog closes (by another part of setup) forks the board.
    editor.mainSets()[1].items << LayoutItem(QStringLiteral("Wait"), 1);
    editor.scheduleMainPersist();
    ASSERT_TRUE(waitUntil([&] { return editor.loop().isQuiet(); }));
    ASSERT_EQ(commandsNamed(QStringLiteral("CreateLayout")).size(), 1);
    const QString forked = office().channel(kFrontDesk)->layoutId;
    ASSERT_NE(forked, kLayoutA);
    ASSERT_NE(editor.mainSets()[0].items[0].buttonId(), std::optional<QString>(QStringLiteral("own00001")))
        << "the fork renewed Ben's id";

    c.answer(*window);
    corvane::testing::awaitTask(std::move(dialogTask));
    EXPECT_TRUE(waitUntil([&] { return editor.loop().isQuiet(); }));
    EXPECT_TRUE(settle());
    EXPECT_EQ(storedLabels(forked, 0), c.who);
    EXPECT_EQ(storedLabels(forked, 1), c.what);
    EXPECT_EQ(storedLabels(kLayoutA, 0), (QStringList{QStringLiteral("Ben"), QStringLiteral("Cat")}))
        << "the boards of the other channels are untouched";
    EXPECT_FALSE(messenger->hasBar(
        QStringLiteral("Not changed: \"Ben\" is no longer on this board. It shows the buttons as they are now.")));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialogOverAFork,
    ::testing::Values(ForkDialogCase{"rename",
                                     [](screens::setup::BoardSection& s) { return s.openMainDialog(0, 0); },
                                     renameToBenjamin,
                                     {QStringLiteral("Benjamin"), QStringLiteral("Cat")},
                                     {QStringLiteral("Come"), QStringLiteral("Wait")}},
                      ForkDialogCase{"delete",
                                     [](screens::setup::BoardSection& s) { return s.mainRemove(0, 0); },
                                     [](QWidget& window) { pressIn(window, "setup-confirm-ok"); },
                                     {QStringLiteral("Cat")},
                                     {QStringLiteral("Come"), QStringLiteral("Wait")}},
                      ForkDialogCase{"move",
                                     [](screens::setup::BoardSection& s) { return s.moveItem(0, 0); },
                                     [](QWidget& window) { pressIn(window, "setup-move-0"); },
                                     {QStringLiteral("Cat")},
                                     {QStringLiteral("Come"), QStringLiteral("Wait"), QStringLiteral("Ben")}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace corvane::testing::board_channels
