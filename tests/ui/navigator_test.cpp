/*
 * Drives a stack of screens through pushes, pops, replacements and new roots, and checks which
 * screen is on top, which are deleted and what a waiting caller is told. Screens are made without
 * a parent and handed to the navigator, which deletes them once they are popped, replaced or
 * refused. Route changes are animated and deletion may come later, so tests settle the navigator,
 * and where needed flush deferred deletes, before they look at visibility or at a QPointer. The
 * later tests work through overlayHold(), the state in which a screen claims the window: while a
 * claim stands, route changes are refused, and whenRoutesFree() lets a caller wait for its end.
 */
#include "ui/navigator.h"
#include "support/await_task.h"
#include "support/wait_until.h"
#include "ui/app_route.h"
#include "ui/overlay_hold.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using corvane::ui::Navigator;

namespace {

// The widget has no parent and the caller owns it until it is handed to a navigator. A test that
// keeps a screen out of the stack must delete it itself.
QWidget* screen(const char* name) {
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Returns void because ASSERT_TRUE needs that. A timeout marks the test as failed but returns only
// from this helper, so the caller's next lines still run.
void settleNavigator(Navigator& nav) {
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return !nav.isAnimating(); }));
}

}  // namespace

TEST(AppRoute, SlidesFromTheRightEdgeAlongAnEaseOut) {
    EXPECT_EQ(corvane::ui::kAppRouteInDuration.count(), 220);
    EXPECT_EQ(corvane::ui::kAppRouteOutDuration.count(), 280);
    EXPECT_DOUBLE_EQ(corvane::ui::appRouteOffset(0, 800), 800);
    EXPECT_DOUBLE_EQ(corvane::ui::appRouteOffset(1, 800), 0);
    double previous = 800;
    // Adding 0.1 repeatedly ends at 0.9999999999999999, just under 1.0, so the loop makes ten
    // steps and the last is practically the end of the slide.
    for (double t = 0.1; t <= 1.0; t += 0.1) {
        const double x = corvane::ui::appRouteOffset(t, 800);
        EXPECT_LT(x, previous);
        previous = x;
    }
    EXPECT_LT(corvane::ui::appRouteOffset(0.5, 800), 400) << "ease out: more than half the way at half time";
}

TEST(Navigator, PushPopReplaceAndPopUntil) {
    Navigator nav;
    nav.resize(800, 600);
    nav.show();
    // A QPointer turns null when its widget is destroyed, so the checks below can ask whether a
    // screen is gone without touching freed memory.
    QPointer<QWidget> home = screen("home");
    nav.setRoot(home);
    EXPECT_TRUE(nav.isCurrent(home));
    EXPECT_FALSE(nav.pop()) << "the root stays";

    QPointer<QWidget> a = screen("a");
    nav.push(a);
    EXPECT_TRUE(nav.isCurrent(a));
    EXPECT_TRUE(nav.isAnimating());
    // Read before the event loop has turned, so this is where the slide begins.
    EXPECT_GT(a->x(), 0) << "starts off to the right";
    settleNavigator(nav);
    EXPECT_EQ(a->x(), 0);
    EXPECT_FALSE(home->isVisible()) << "covered screens are hidden";
    EXPECT_EQ(Navigator::of(a), &nav);

    QPointer<QWidget> b = screen("b");
    nav.pushReplacement(b);
    settleNavigator(nav);
    // deleteLater() posts an event. Sending those events here makes the null check independent of
    // whether the wait above already handled them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull()) << "a replaced screen is deleted";
    // Home and b: a replacement swaps the top screen and leaves the depth as it was.
    EXPECT_EQ(nav.depth(), 2);

    // The second push comes while the first is still sliding in. The stack is then home, b, c, d,
    // and popUntil takes off d, c and b before its test accepts home.
    nav.push(screen("c"));
    nav.push(screen("d"));
    settleNavigator(nav);
    nav.popUntil([&](QWidget* w) { return w == home; });
    settleNavigator(nav);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_TRUE(nav.isCurrent(home));
    EXPECT_TRUE(b.isNull());
    EXPECT_TRUE(home->isVisible());
}

TEST(Navigator, APushedScreensResultIsAwaited) {
    Navigator nav;
    nav.resize(400, 300);
    nav.setRoot(screen("home"));
    QWidget* chooser = screen("chooser");
    // The screen is pushed by the call itself, not by awaiting the task. The value later given to
    // pop() is what the task returns.
    auto result = nav.pushForResult(chooser);
    settleNavigator(nav);
    nav.pop(QStringLiteral("acc-2"));
    EXPECT_EQ(corvane::testing::awaitTask(std::move(result)), QVariant(QStringLiteral("acc-2")));
}

TEST(Navigator, AnAwaitedScreenThatIsReplacedAnswersNothing) {
    Navigator nav;
    nav.setRoot(screen("home"));
    auto result = nav.pushForResult(screen("x"));
    // The replacement closes the awaited screen without a value, so the caller gets an invalid
    // QVariant instead of waiting for ever.
    nav.pushReplacement(screen("y"));
    EXPECT_FALSE(corvane::testing::awaitTask(std::move(result)).isValid());
    settleNavigator(nav);
}

TEST(Navigator, ANewRootWhileResultsAreAwaitedAnswersEachOnce) {
    Navigator nav;
    nav.setRoot(screen("home"));
    auto first = nav.pushForResult(screen("setup"));
    auto second = nav.pushForResult(screen("dialog"));
    // A new root pops every screen in one go (a sign-out from deep in the app).
    nav.setRoot(screen("login"));
    // Awaited in the reverse order of the pushes: neither answer may depend on the other having
    // been collected.
    EXPECT_FALSE(corvane::testing::awaitTask(std::move(second)).isValid());
    EXPECT_FALSE(corvane::testing::awaitTask(std::move(first)).isValid());
    settleNavigator(nav);
    EXPECT_EQ(nav.depth(), 1);
}

TEST(Navigator, ANavigatorThatGoesEndsTheWaitForItsScreensResult) {
    // The application quits with setup open: the navigator goes with the window, and the
    // task that opened setup must end then, not stay suspended on a turn that never comes.
    auto nav = std::make_unique<Navigator>();
    nav->setRoot(screen("home"));
    const QPointer<QWidget> setup = screen("setup");
    // Starts as a valid value, so the last check can pass only if the task really wrote an invalid
    // one.
    QVariant answer = QStringLiteral("none yet");
    bool ended = false;
    bool screenGoneFirst = false;
    // The coroutine reaches its captures through the lambda object, so the lambda is a named local
    // that outlives the suspended task. Calling a temporary lambda would leave the captures
    // dangling on resumption.
    auto open = [&]() -> QCoro::Task<void> {
        answer = co_await nav->pushForResult(setup);
        screenGoneFirst = setup.isNull();
        ended = true;
    };
    // A QCoro task runs at once up to its first suspension, so setup is already pushed and awaited
    // when the navigator is destroyed.
    [[maybe_unused]] QCoro::Task<void> opening = open();
    nav.reset();
    // The event loop has not turned since reset(), so the task must have been resumed within the
    // navigator's destruction.
    EXPECT_TRUE(ended);
    EXPECT_TRUE(screenGoneFirst) << "it resumes once the screens are gone";
    EXPECT_FALSE(answer.isValid());
}

TEST(Navigator, AScreenThatBlocksGoingBackStaysUntilPoppedOnPurpose) {
    Navigator nav;
    nav.resize(400, 300);
    nav.show();
    nav.setRoot(screen("home"));
    QWidget* main = screen("main");
    nav.push(main);
    settleNavigator(nav);
    EXPECT_TRUE(nav.canPop());
    nav.setCanPop(main, false);
    EXPECT_FALSE(nav.canPop());
    EXPECT_FALSE(nav.maybePop());
    // The Back key and Alt+Left are two ways to ask for the same step, and the block has to stop
    // both.
    QTest::keyClick(&nav, Qt::Key_Back);
    QTest::keyClick(&nav, Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(nav.isCurrent(main)) << "the back key does nothing";

    QWidget* over = screen("over");
    nav.push(over);
    settleNavigator(nav);
    EXPECT_TRUE(nav.canPop()) << "only the blocking screen is held";
    // The block is lifted while main is covered. The pop then takes off the upper screen, and
    // maybePop() can take main, which leaves home alone at depth 1.
    nav.setCanPop(main, true);
    nav.pop();
    settleNavigator(nav);
    EXPECT_TRUE(nav.maybePop());
    settleNavigator(nav);
    EXPECT_EQ(nav.depth(), 1);
    EXPECT_FALSE(nav.maybePop()) << "the root stays";
}

TEST(Navigator, RevealScreenClosesDialogsAndPopsEveryScreenAbove) {
    QWidget window;
    window.resize(600, 400);
    auto* nav = new Navigator(&window);
    nav->resize(600, 400);
    window.show();
    nav->setRoot(screen("home"));
    QPointer<QWidget> main = screen("main");
    nav->push(main);
    QPointer<QWidget> setup = screen("setup");
    nav->push(setup);
    QPointer<QWidget> inner = screen("inner");
    nav->push(inner);
    settleNavigator(*nav);
    auto* dialogOnSetup = new QDialog(inner);
    dialogOnSetup->open();
    auto* dialogOnMain = new QDialog(main);
    dialogOnMain->open();
    // main survives the reveal, so its dialog is not deleted along with a screen. It has to be
    // closed by a rejection, which the spy counts.
    QSignalSpy rejected(dialogOnMain, &QDialog::rejected);
    ASSERT_TRUE(dialogOnSetup->isVisible());

    // It never enters the stack, so the test keeps ownership. Asking for it must change nothing:
    // home, main, setup and inner remain, depth 4.
    const std::unique_ptr<QWidget> stranger(screen("stranger"));
    EXPECT_FALSE(nav->revealScreen(stranger.get()));
    EXPECT_EQ(nav->depth(), 4);

    EXPECT_TRUE(nav->revealScreen(main));
    settleNavigator(*nav);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(nav->isCurrent(main));
    EXPECT_EQ(nav->depth(), 2);
    EXPECT_TRUE(setup.isNull());
    EXPECT_TRUE(inner.isNull());
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_FALSE(dialogOnMain->isVisible());

    // Already on top: only dialogs close.
    auto* again = new QDialog(main);
    again->open();
    EXPECT_TRUE(nav->revealScreen(main));
    EXPECT_FALSE(again->isVisible());
    EXPECT_EQ(nav->depth(), 2);
}

// A screen that gives back the back gesture as it goes (the emergency takeover's
// controller) meets a navigator that is still whole when the window closes.
TEST(Navigator, ScreensGoWhileTheNavigatorIsWhole) {
    auto* nav = new corvane::ui::Navigator;
    auto* root = new QWidget;
    nav->setRoot(root);
    nav->setCanPop(root, false);
    bool called = false;
    // QWidget's own destructor deletes remaining children only after the derived class's members
    // are gone. This handler calls back into the navigator, so the screens have to be deleted
    // earlier, while those members still exist. The connection has no context object and so stays
    // active during the teardown.
    QObject::connect(root, &QObject::destroyed, [nav, root, &called] {
        nav->setCanPop(root, true);
        called = true;
    });
    delete nav;
    EXPECT_TRUE(called);
}

// While a screen holds the window, no route change leaves it, whoever asks: each is
// refused and its screen deleted. A wait for the routes ends only after the release.
TEST(Navigator, NoRouteChangeLeavesTheScreenThatHoldsTheWindow) {
    Navigator nav;
    nav.resize(600, 400);
    nav.show();
    nav.setRoot(screen("home"));
    QPointer<QWidget> main = screen("main");
    nav.push(main);
    settleNavigator(nav);
    nav.overlayHold()->setHolding(main, true);
    ASSERT_TRUE(nav.routesHeld());

    struct Row {
        const char* name;
        // The changes return different things, so each is reduced to one bool: whether it was
        // carried out, or for the awaited push whether a valid result came back.
        std::function<bool(QWidget*)> change;
    };
    const Row rows[] = {
        {"push", [&](QWidget* s) { return nav.push(s); }},
        {"replacement", [&](QWidget* s) { return nav.pushReplacement(s); }},
        {"replacement of the stack", [&](QWidget* s) { return nav.pushAndRemoveUntil(s, {}); }},
        {"new root", [&](QWidget* s) { return nav.setRoot(s); }},
        // Refused, the result is nothing, at once.
        {"push for a result", [&](QWidget* s) { return corvane::testing::awaitTask(nav.pushForResult(s)).isValid(); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new screen for each row, since the refusal deletes the one that was offered.
        QPointer<QWidget> asked = screen("asked");
        EXPECT_FALSE(row.change(asked));
        EXPECT_TRUE(nav.isCurrent(main));
        EXPECT_EQ(nav.depth(), 2);
        EXPECT_TRUE(corvane::testing::waitUntil([&] { return asked.isNull(); })) << "refused, it is deleted";
    }
    EXPECT_FALSE(nav.pop());
    EXPECT_FALSE(nav.maybePop());
    EXPECT_TRUE(nav.isCurrent(main));

    QObject waiter;
    QCoro::Task<bool> waiting = Navigator::whenRoutesFree(&nav, &waiter);
    // Gives the waiting task a turn in which it could wrongly finish; without it the next check
    // would prove little.
    QCoreApplication::processEvents();
    EXPECT_FALSE(waiting.isReady());
    nav.overlayHold()->setHolding(main, false);
    EXPECT_TRUE(corvane::testing::awaitTask(std::move(waiting)));
    EXPECT_TRUE(nav.push(screen("after")));
    EXPECT_EQ(nav.depth(), 3);
}

namespace {

// Shows the navigator with one screen, which holds the window.
void showHeldRoot(Navigator& nav, QPointer<QWidget>& main) {
    nav.resize(600, 400);
    nav.show();
    main = screen("main");
    nav.setRoot(main);
    settleNavigator(nav);
    ASSERT_TRUE(nav.overlayHold()->setHolding(main, true));
}

}  // namespace

// A screen that has left the stack still slides away for a moment, but holds nothing: it
// lets go as it leaves, is refused the window afterwards, and never keeps out the screen
// that comes next (a boot screen handing over to a new main screen).
TEST(Navigator, AScreenThatLeftTheStackHoldsNothing) {
    Navigator nav;
    QPointer<QWidget> main;
    ASSERT_NO_FATAL_FAILURE(showHeldRoot(nav, main));
    // Released first, because a replacement asked for during the hold would be refused.
    nav.overlayHold()->setHolding(main, false);
    ASSERT_TRUE(nav.pushReplacement(screen("boot")));
    // The navigator is deliberately not settled: the checks below need the old screen still alive
    // and on its way out.
    ASSERT_TRUE(main) << "it slides away";
    EXPECT_TRUE(nav.overlayHold()->hasLeft(main));
    EXPECT_FALSE(nav.overlayHold()->setHolding(main, true)) << "a screen on its way out takes no hold";
    EXPECT_FALSE(nav.routesHeld());
    // Counts the holds taken so far, not those in force: the one from showHeldRoot stays counted
    // after its release and the refused one adds nothing.
    EXPECT_EQ(nav.overlayHold()->holds(), 1);
    EXPECT_TRUE(nav.pushReplacement(screen("next"))) << "the next screen is not kept out";
    settleNavigator(nav);
    EXPECT_TRUE(main.isNull());
}

// A screen that shows what waited behind an answered emergency lingers: route changes
// that waited for the answer wait on until it goes, while nothing is refused meanwhile.
TEST(Navigator, ARouteChangeThatWaitedLetsTheLingeringScreenBeSeen) {
    Navigator nav;
    QPointer<QWidget> main;
    ASSERT_NO_FATAL_FAILURE(showHeldRoot(nav, main));
    QObject waiter;
    QCoro::Task<bool> waiting = Navigator::whenRoutesFree(&nav, &waiter);
    // Lingering is set before the hold is released. The other way round there would be a moment
    // with neither, in which the waiting change could go ahead.
    nav.overlayHold()->setLingering(main, true);
    nav.overlayHold()->setHolding(main, false);
    ASSERT_TRUE(corvane::testing::runReadyEvents());
    EXPECT_FALSE(waiting.isReady()) << "the page that waited is still on screen";
    EXPECT_FALSE(nav.routesHeld()) << "nothing is refused";
    nav.overlayHold()->setLingering(main, false);
    EXPECT_TRUE(corvane::testing::awaitTask(std::move(waiting)));
}
