// Switching views through the toggle, the header swipe and the pager, the pages
// kept alive and built lazily, and the history pane's flag and width stored
// per device.

#include "screens/main/views/view_modes.h"
#include "platform/preferences/memory_preference_store.h"
#include "platform/unawaited_task.h"
#include "screens/main/views/header_swipe.h"
#include "screens/main/views/history_pane.h"
#include "screens/main/views/mode_toggle.h"
#include "screens/main/views/view_area.h"
#include "screens/main/views/view_mode_rules.h"
#include "services/device/device_options_service.h"
#include "services/device/main_screen_store.h"
#include "support/await_task.h"
#include "support/manual_timer_source.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <map>

using namespace corvane::screens;
using corvane::models::MainView;
using corvane::platform::MemoryPreferenceStore;
using corvane::services::MainScreenStore;
using corvane::testing::ManualTimerSource;

namespace {

// A screen's views on an in-memory store, with counters in place of the real reload, board and
// page content. The order of the members matters: modes holds pointers to prefs and deviceOptions,
// which come before it, and host comes after it, so the area and the column are destroyed while
// modes still exists.
struct ViewsFixture {
    MemoryPreferenceStore prefs;
    // Time moves only through advance(), so the pre-build delays pass exactly when a test says so.
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    // Wide and high enough for the history pane. ViewModes reads it through a callback, and a test
    // that wants another size sets it before make().
    QSizeF window{1400, 900};
    int reloads = 0;
    int boardPushes = 0;
    std::map<MainView, int> builds;
    // Keeps the pane's flag and width, as the main screen's session does.
    corvane::services::DeviceOptionsService deviceOptions{prefs};
    ViewModes modes{ViewModesDeps{&prefs, [this] { return window; },
                                  [this]() -> QCoro::Task<void> {
                                      ++reloads;
                                      co_return;
                                  },
                                  [this] { ++boardPushes; }, &deviceOptions}};
    QWidget host;
    // Both stay null until make() runs, and host owns them afterwards.
    ViewArea* area = nullptr;
    HistoryPaneColumn* column = nullptr;

    // Gives a builder that counts its calls for one view. A rebuild hands back the previous
    // widget, so only the counter shows that it took place.
    ViewPage::Builder counting(MainView view) {
        return [this, view](QWidget* previous) -> QWidget* {
            ++builds[view];
            return previous ? previous : new QLabel(viewWord(view));
        };
    }

    // No builder is given for history, so that page is left to the area's own content. The events
    // are processed at the end so that the sizes and the visibility have settled before a test
    // looks at them.
    void make() {
        ViewAreaParts parts;
        parts.classic = counting(MainView::classic);
        parts.plan = counting(MainView::plan);
        parts.list = counting(MainView::list);
        parts.cards = counting(MainView::cards);
        parts.timers = timers;
        area = new ViewArea(modes, parts, &host);
        column = new HistoryPaneColumn(modes, {}, {}, &host);
        auto* row = new QHBoxLayout(&host);
        row->setContentsMargins(0, 0, 0, 0);
        // The stretch gives the area all the width that the column does not take.
        row->addWidget(area, 1);
        row->addWidget(column);
        host.resize(int(window.width()), int(window.height()));
        host.show();
        QCoreApplication::processEvents();
    }

    ViewPage* page(MainView view) const { return area->pager()->page(viewIndex(view)); }
    // Counts the log's "set" entries for this key, so a test can tell one write from several.
    int writesOf(const QString& key) const { return int(prefs.writeLog().count(QStringLiteral("set ") + key)); }
};

// Press, one move and release. The move event is made by hand so that it carries the held left
// button, and it covers the whole distance in one go.
void drag(QWidget* w, QPoint from, QPoint to) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), w->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

}  // namespace

TEST(ViewModes, SwitchingStoresTheViewJumpsThePagerAndReloadsTheFloorForPlanAndList) {
    ViewsFixture f;
    f.make();
    corvane::testing::awaitTask(f.modes.setMainView(MainView::plan));
    EXPECT_EQ(f.modes.mainView(), MainView::plan);
    EXPECT_EQ(f.area->pager()->currentPage(), viewIndex(MainView::plan));
    // A second store on the same preferences reads the view back, which shows that it was written
    // and not just kept in memory.
    EXPECT_EQ(corvane::testing::awaitTask(MainScreenStore(f.prefs).mainView()), MainView::plan);
    EXPECT_EQ(f.reloads, 1);
    EXPECT_FALSE(f.area->pager()->scrollable()) << "the plan drags itself";

    // The view already shown: no state change, no write, no reload.
    f.prefs.clearWriteLog();
    corvane::testing::awaitTask(f.modes.setMainView(MainView::plan));
    EXPECT_TRUE(f.prefs.writeLog().isEmpty());
    EXPECT_EQ(f.reloads, 1);

    corvane::testing::awaitTask(f.modes.setMainView(MainView::cards));
    EXPECT_EQ(f.reloads, 1) << "cards do not reload the floor";
    EXPECT_TRUE(f.area->pager()->scrollable());
}

TEST(ViewModes, PagesBuildLazilyAndAreKeptAcrossSwitches) {
    ViewsFixture f;
    f.make();
    EXPECT_EQ(f.builds[MainView::classic], 1) << "the shown page builds at once";
    EXPECT_FALSE(f.page(MainView::plan)->built()) << "inactive pages wait for their delay";
    // The plan's delay is 2500 ms, so this stops one millisecond short and the next step completes
    // it.
    f.timers->advance(2499);
    EXPECT_FALSE(f.page(MainView::plan)->built());
    f.timers->advance(1);
    EXPECT_TRUE(f.page(MainView::plan)->built());
    EXPECT_FALSE(f.page(MainView::list)->built());
    // 2500 + 800 = 3300 ms, the delay of the list.
    f.timers->advance(800);
    EXPECT_TRUE(f.page(MainView::list)->built());

    QWidget* listContent = f.page(MainView::list)->content();
    corvane::testing::awaitTask(f.modes.setMainView(MainView::list));
    corvane::testing::awaitTask(f.modes.setMainView(MainView::classic));
    corvane::testing::awaitTask(f.modes.setMainView(MainView::list));
    EXPECT_EQ(f.page(MainView::list)->content(), listContent) << "the page kept its content";
    EXPECT_TRUE(f.page(MainView::classic)->built());

    // The history page is a board with the history key, built on first show.
    corvane::testing::awaitTask(f.modes.setMainView(MainView::history));
    // Only 3300 of the 4900 ms for history have passed, so it was the switch that built the page
    // and not its timer.
    ASSERT_TRUE(f.page(MainView::history)->built());
    EXPECT_EQ(f.page(MainView::history)->content()->objectName(), "history-main");
}

// The area is made here without make(), because the inputs have to be among its parts from the
// start.
TEST(ViewModes, PagesWithInputsRebuildOnlyWhenTheyChange) {
    ViewsFixture f;
    QVariant cardsInput = 1;
    ViewAreaParts parts;
    parts.cards = f.counting(MainView::cards);
    // Asked anew for the current inputs, with cardsInput captured by reference so that the test
    // can change it later. Views without inputs answer with an empty optional.
    parts.inputsOf = [&](MainView v) -> std::optional<corvane::widgets::PageInputs> {
        if (v != MainView::cards) return std::nullopt;
        return corvane::widgets::PageInputs({cardsInput});
    };
    parts.timers = f.timers;
    f.area = new ViewArea(f.modes, parts, &f.host);
    corvane::testing::awaitTask(f.modes.setMainView(MainView::cards));
    EXPECT_EQ(f.builds[MainView::cards], 1);
    f.area->refresh();
    f.area->refresh();
    EXPECT_EQ(f.builds[MainView::cards], 1) << "same inputs, no rebuild";
    // refresh() sees a value other than the one the page was built with and calls the builder
    // again.
    cardsInput = 2;
    f.area->refresh();
    EXPECT_EQ(f.builds[MainView::cards], 2);
}

TEST(ViewModes, SimpleModeRefusesEveryViewButClassicAndPushesTheBoard) {
    ViewsFixture f;
    f.make();
    f.modes.setSimpleMode(true);
    // The refusal has to leave the store alone as well, or the refused view would come back at the
    // next start.
    corvane::testing::awaitTask(f.modes.setMainView(MainView::plan));
    EXPECT_EQ(f.modes.mainView(), MainView::classic);
    EXPECT_TRUE(f.prefs.writeLog().isEmpty());
    EXPECT_FALSE(f.area->pager()->scrollable());
    // At 900 px/s this swipe would lead from classic to the plan if simple mode were off.
    f.modes.onBandSwipe(-900);
    EXPECT_EQ(f.modes.mainView(), MainView::classic);
    f.modes.openBoard();
    EXPECT_EQ(f.boardPushes, 1);
    // The window is 1400 by 900, so the pane has room and the board is not pushed a second time.
    corvane::testing::awaitTask(f.modes.setHistoryPane(true));
    EXPECT_EQ(f.boardPushes, 1) << "the pane fits: it is only a flag";
}

TEST(ViewModes, ClassicWithoutTheBandAndHistoryCloseThePicker) {
    ViewsFixture f;
    f.make();
    corvane::testing::awaitTask(f.modes.setMainView(MainView::plan));
    // A picked room puts the picker in place of the pager, and the plan's page stops being active
    // although plan is still the main view.
    f.modes.setPickedRoom(QStringLiteral("Room 1"));
    ASSERT_TRUE(f.area->picker());
    EXPECT_FALSE(f.area->pager()->isVisible()) << "the pager waits offstage";
    EXPECT_FALSE(f.page(MainView::plan)->active());
    corvane::testing::awaitTask(f.modes.setMainView(MainView::cards));
    EXPECT_TRUE(f.modes.pickedRoom()) << "cards keep the picker";
    corvane::testing::awaitTask(f.modes.setMainView(MainView::classic));
    EXPECT_FALSE(f.modes.pickedRoom());
    EXPECT_TRUE(f.area->pager()->isVisible());

    f.modes.setRoomCardsOnMain(true);
    f.modes.setPickedRoom(QStringLiteral("Room 2"));
    // Classic is already shown here, so the test goes away to the list first. Otherwise the next
    // call would be no switch at all and would prove nothing about the picker.
    corvane::testing::awaitTask(f.modes.setMainView(MainView::list));
    corvane::testing::awaitTask(f.modes.setMainView(MainView::classic));
    EXPECT_TRUE(f.modes.pickedRoom()) << "the band under the board keeps it";
    corvane::testing::awaitTask(f.modes.setMainView(MainView::history));
    EXPECT_FALSE(f.modes.pickedRoom());
}

TEST(ViewModes, ToggleActsOnPressAndDraggingThePagerChangesTheViewWithoutAJump) {
    ViewsFixture f;
    f.make();
    ModeToggle toggle;
    // The toggle only reports the choice, and this connection turns it into a switch. Nothing
    // waits for the task, so the check right after the press needs the view to change before the
    // task first suspends.
    QObject::connect(&toggle, &ModeToggle::chosen, &f.modes, [&](MainView v) {
        corvane::platform::startUnawaited(f.modes.setMainView(v), QStringLiteral("test: view"));
    });
    QTest::mousePress(toggle.segment(MainView::list), Qt::LeftButton);
    EXPECT_EQ(f.modes.mainView(), MainView::list) << "on press, before release";
    QTest::mouseRelease(toggle.segment(MainView::list), Qt::LeftButton);
    EXPECT_EQ(toggle.findChild<QToolButton*>("view-segment-Cards"), toggle.segment(MainView::cards));

    // A drag leftwards past a third of the width goes to the next page.
    ViewPager* pager = f.area->pager();
    const int width = pager->width();
    // Lets the switch begun by the press finish, so that the pager rests on the list before it is
    // dragged.
    corvane::testing::settle();
    // With a width of 1400 this runs from 1390 to 680, which is 710 px to the left and well past a
    // third.
    drag(pager, QPoint(width - 10, 100), QPoint(width / 2 - 20, 100));
    corvane::testing::settle();
    EXPECT_EQ(f.modes.mainView(), MainView::history);
    EXPECT_EQ(pager->currentPage(), viewIndex(MainView::history));
    EXPECT_EQ(corvane::testing::awaitTask(MainScreenStore(f.prefs).mainView()), MainView::history);
    // The arguments are the page, the number of pages, the distance dragged, the velocity and the
    // width. The same 10 px stay at 100 px/s and move on at 400, so the speed alone can decide.
    // The last case drags far to the right on page 0 and is held there.
    EXPECT_EQ(settledPage(1, 5, -10, -100, 900), 1) << "a short slow drag stays";
    EXPECT_EQ(settledPage(1, 5, -10, -400, 900), 2) << "a fling moves one page";
    EXPECT_EQ(settledPage(0, 5, 400, 0, 900), 0) << "nothing before the first";
}

TEST(ViewModes, HeaderSwipeFollowsItsVelocityUnlessItBeganOnTheToggle) {
    ViewsFixture f;
    f.make();
    QWidget header;
    header.resize(800, 48);
    auto* toggle = new QWidget(&header);
    toggle->setGeometry(300, 8, 200, 30);
    header.show();
    HeaderSwipe swipe(&header, toggle);
    qint64 clock = 0;
    // The swipe takes its time from this variable, so the velocity depends on the numbers in the
    // test and not on how fast the machine runs.
    swipe.setClock([&] { return clock; });
    QObject::connect(&swipe, &HeaderSwipe::swipeStarted, &f.modes, &ViewModes::onBandSwipeStart);
    QObject::connect(&swipe, &HeaderSwipe::swipeEnded, &f.modes, &ViewModes::onBandSwipe);

    // Moves in two halves and sets the clock forward before each, so every move has its own time.
    // The speed is dx over ms: 100 px in 100 ms is 1000 px/s.
    auto fling = [&](QPoint from, int dx, qint64 ms) {
        QTest::mousePress(&header, Qt::LeftButton, {}, from);
        const QPoint mid = from + QPoint(dx / 2, 0);
        const QPoint to = from + QPoint(dx, 0);
        clock += ms / 2;
        QMouseEvent m1(QEvent::MouseMove, QPointF(mid), header.mapToGlobal(QPointF(mid)), Qt::NoButton, Qt::LeftButton,
                       {});
        QCoreApplication::sendEvent(&header, &m1);
        clock += ms / 2;
        QMouseEvent m2(QEvent::MouseMove, QPointF(to), header.mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                       {});
        QCoreApplication::sendEvent(&header, &m2);
        QTest::mouseRelease(&header, Qt::LeftButton, {}, to);
        corvane::testing::settle();
    };
    fling(QPoint(700, 20), -100, 100);  // 1000 px/s leftwards
    EXPECT_EQ(f.modes.mainView(), MainView::plan);
    EXPECT_EQ(f.area->pager()->currentPage(), viewIndex(MainView::plan));
    fling(QPoint(700, 20), -100, 1000);  // 100 px/s: too slow
    EXPECT_EQ(f.modes.mainView(), MainView::plan);
    // As fast as the first fling, but x = 350 lies on the toggle, which spans 300 to 500. Only the
    // starting point makes the difference.
    fling(QPoint(350, 20), -100, 100);  // began on the toggle
    EXPECT_EQ(f.modes.mainView(), MainView::plan);
    fling(QPoint(100, 20), 100, 100);  // rightwards
    EXPECT_EQ(f.modes.mainView(), MainView::classic);
}

TEST(ViewModes, HistoryPaneWidthIsDraggedStoredAtTheEndAndRestored) {
    ViewsFixture f;
    f.make();
    corvane::testing::awaitTask(f.modes.setHistoryPane(true));
    EXPECT_TRUE(f.column->isVisible());
    // 340 is the width of a pane for which nothing has been stored yet.
    EXPECT_EQ(f.column->pane()->width(), 340);
    EXPECT_TRUE(corvane::testing::awaitTask(MainScreenStore(f.prefs).historyPaneShown()));

    f.prefs.clearWriteLog();
    HistoryPaneHandle* handle = f.column->handle();
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(6, 100));
    // The pointer goes from x = 6 to -14, -34 and -54. That is 60 px to the left in all, so the
    // pane grows from 340 to 400.
    for (int step = 1; step <= 3; ++step) {
        const QPoint at(6 - 20 * step, 100);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), handle->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                         {});
        QCoreApplication::sendEvent(handle, &move);
    }
    EXPECT_EQ(f.modes.historyPaneWidth(), 400) << "dragging left widens";
    EXPECT_EQ(f.column->pane()->width(), 400);
    EXPECT_EQ(f.writesOf("history_pane_width_v1"), 0) << "nothing stored during the drag";
    // The release ends the drag and causes the single write. Writing at each move would store
    // every width in between.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(-54, 100));
    corvane::testing::settle();
    EXPECT_EQ(f.writesOf("history_pane_width_v1"), 1);
    EXPECT_EQ(corvane::testing::awaitTask(MainScreenStore(f.prefs).historyPaneWidth()), 400);

    // A new screen restores it; a stored width beyond half the window is held to it.
    ViewsFixture g;
    // Just wide enough for the pane, and half of it is 500. The stored 400 plus 500 makes 900,
    // which is held to that half.
    g.window = QSizeF(1000, 700);
    g.make();
    g.modes.applyStored(MainView::cards, true,
                        corvane::testing::awaitTask(MainScreenStore(f.prefs).historyPaneWidth()) + 500);
    EXPECT_EQ(g.modes.historyPaneSpan(), 500);
    EXPECT_EQ(g.column->pane()->width(), 500);
    EXPECT_EQ(g.modes.mainView(), MainView::cards);

    // Closing it from its own button.
    QTest::mouseClick(f.column->pane()->findChild<QToolButton*>("history-pane-close"), Qt::LeftButton);
    // The close button starts a change that need not be finished when the click returns.
    corvane::testing::settle();
    EXPECT_FALSE(f.modes.historyPaneShown());
    EXPECT_FALSE(f.column->isVisible());
}

TEST(ViewModes, PaneThatDoesNotFitOpensTheHistoryAndKeepsTheStoredFlag) {
    ViewsFixture f;
    // One pixel short of the 1000 that the pane needs.
    f.window = QSizeF(999, 800);
    f.make();
    corvane::testing::awaitTask(f.modes.setHistoryPane(true));
    EXPECT_FALSE(f.modes.historyPaneShown());
    EXPECT_EQ(f.modes.mainView(), MainView::history);
    // The flag is not written, so a choice made in a wider window is still there afterwards.
    EXPECT_EQ(f.writesOf("history_pane_v1"), 0);
    EXPECT_FALSE(f.column->isVisible());

    ViewsFixture g;
    g.make();
    corvane::testing::awaitTask(g.modes.setHistoryPane(true));
    // This window has room for the pane, so it is the view alone that hides the column. The flag
    // stays set and the pane can come back with another view.
    corvane::testing::awaitTask(g.modes.setMainView(MainView::history));
    EXPECT_FALSE(g.column->isVisible()) << "never beside the history view";
    EXPECT_TRUE(g.modes.historyPaneShown());
}

TEST(ViewModes, WarmUpBuildsThePlanAndTheListOnceBeforeTheyAreNeeded) {
    ViewsFixture f;
    f.make();
    // Builds the two pages at once, without the timers having moved. Cards is not part of it and
    // still waits for its delay.
    f.area->warmUp();
    EXPECT_TRUE(f.page(MainView::plan)->built());
    EXPECT_TRUE(f.page(MainView::list)->built());
    EXPECT_FALSE(f.page(MainView::cards)->built());
    f.area->warmUp();
    // Longer than the largest delay, 5700 ms, so every pre-build timer has run out by now. The
    // counters show that pages already built were left as they were.
    f.timers->advance(10000);
    EXPECT_EQ(f.builds[MainView::plan], 1) << "the pre-build timer finds it built";
    EXPECT_EQ(f.builds[MainView::list], 1);
    EXPECT_TRUE(f.page(MainView::cards)->built());
}

TEST(ViewModes, APartPutsItsOwnContentIntoAPage) {
    ViewsFixture f;
    f.make();
    // A QPointer turns null when its widget is deleted, which makes the removal visible without
    // touching freed memory.
    QPointer<QWidget> standIn = f.page(MainView::classic)->content();
    auto* board = new QLabel("the board");
    f.area->setContent(MainView::classic, board);
    EXPECT_EQ(f.page(MainView::classic)->content(), board);
    // A widget given to deleteLater() goes only when its event is handled. The test runs no event
    // loop here, so those events are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(standIn) << "the stand-in went";
    // A refresh must not bring the page's own builder back over content that was put in from
    // outside.
    f.area->refresh();
    EXPECT_EQ(f.page(MainView::classic)->content(), board) << "kept across refreshes";
}
