// Screens left while their work waits: each opens on the in-process local backend
// with the answer its work waits for held back, is popped (or covered by another
// screen and shown again), then the answer comes. Nothing of a popped screen may be
// touched afterwards (the sanitized build reports it); a covered screen shows the
// answer's effect on return, nothing left busy.

#include "platform/net_time.h"
#include "platform/net_time_client.h"
#include "platform/unawaited_task.h"
#include "screens/account/account_screen.h"
#include "screens/activity/activity_screen.h"
#include "screens/channels/channels_screen.h"
#include "screens/rooms/rooms_screen.h"
#include "screens/setup/setup_screen.h"
#include "services/activity/activity_service.h"
#include "services/auth/account_service.h"
#include "services/delivery/signal_store.h"
#include "services/device/device_options_service.h"
#include "services/device/main_screen_store.h"
#include "services/page/page_service.h"
#include "support/admin_screen_fixture.h"
#include "support/await_task.h"
#include "support/test_gate.h"
#include "support/wait_until.h"
#include "ui/navigator.h"
#include "widgets/corv_button.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>

#include <ostream>

using namespace corvane;
using corvane::backend::RouteRule;
using corvane::backend::testing::TestOffice;

namespace {

// Popped; covered by another screen and shown again; or gone with the whole window,
// as every screen goes when the application quits.
enum class Leave { pop, cover, quit };

// The fixture is parameterised by LeaveCase and the functions of LeaveCase take the fixture by
// reference, so both names have to be known before either body.
struct LeaveMidWorkTest;
struct LeaveCase;
// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so a failing case
// shows its name instead of the raw bytes of the struct.
void PrintTo(const LeaveCase& c, std::ostream* out);

// One screen with work in flight: what holds its answer back, how the work starts
// once the screen shows, how it is left, and what shows that it ended.
struct LeaveCase {
    // Ends up in the test's name, so it must be unique among the cases and keep to the letters,
    // digits and underscores GoogleTest accepts.
    const char* name;
    // Picks the branch of the test body. Only cover calls settled, which is why the pop and quit
    // cases can leave that function empty.
    Leave leave;
    // Opens the screen (pushed) and starts its work; the answer it waits for is held.
    std::function<QWidget*(LeaveMidWorkTest&)> openAndStart;
    // The held answer is waited on.
    std::function<bool(LeaveMidWorkTest&)> waiting;
    // After the answer came and the screen is shown again (cover only).
    std::function<bool(QWidget*)> settled;
};

// Offers two ways to hold work back: route rules that park the backend's answers, and a gate
// inside the session read. release() undoes both, so the test body need not know which one a case
// used.
struct LeaveMidWorkTest : corvane::testing::AdminScreenFixture, ::testing::WithParamInterface<LeaveCase> {
    std::unique_ptr<services::SignalStore> store;
    // Screens get the address of this member. It is filled before a case opens a screen and lives
    // on after TearDown has destroyed the window.
    services::AccountCurrent account;
    // Holds a read of the stored session (a keychain read that takes its time) until opened.
    corvane::testing::TestGate sessionGate;

    // The base goes first because the store is built on the coordinator of its service.
    void SetUp() override {
        AdminScreenFixture::SetUp();
        store = std::make_unique<services::SignalStore>(&service->coordinator(),
                                                        [] { return QString::fromLatin1(TestOffice::emergencyA); });
        account.set(models::AccountMe(QString::fromLatin1(TestOffice::accountA),
                                      QString::fromLatin1(TestOffice::ownerA), QStringLiteral("Owner"),
                                      models::Role::owner));
    }
    // The window goes first, with the screens in it, while the store they were given by reference
    // still exists. After a quit case the window is already empty and the reset does nothing.
    void TearDown() override {
        window.reset();
        store.reset();
        AdminScreenFixture::TearDown();
    }

    // Held answers: every query, command or activity read parks until released.
    void park(const char* route) { backend->setRouteRule(QString::fromLatin1(route), RouteRule::parkAnswer()); }
    // True once at least one answer is held, which shows that a request got as far as the backend;
    // false if none does before the wait gives up.
    bool parked() {
        return waitUntil([&] { return backend->parkedAnswers() > 0; });
    }
    // The rules go before the parked answers are let out. In the other order, a request sent in
    // reaction to an answer could be parked in turn, with no later call to release it.
    void release() {
        backend->clearRouteRules();
        backend->releaseParkedAnswers();
        if (!sessionGate.isOpen()) sessionGate.open();
    }

    // The returned lookup keeps the token by value and the gate through a QPointer, so it does not
    // reach back into the fixture itself.
    services::SessionLookup gatedLookup() {
        QPointer<corvane::testing::TestGate> gate = &sessionGate;
        const QString jwt = token;
        return [gate, jwt]() -> QCoro::Task<services::StoredSession> {
            // The gate and the token are passed as parameters because a coroutine keeps its
            // parameters in its own frame. Captures stay in the lambda object, which may be gone
            // by the time the suspended task goes on.
            return [](QPointer<corvane::testing::TestGate> g, QString t) -> QCoro::Task<services::StoredSession> {
                // An open gate is passed straight through: waiting for its signal then would mean
                // waiting for an emission that has already happened.
                if (g && !g->isOpen()) co_await qCoro(g.data(), &corvane::testing::TestGate::opened);
                co_return services::StoredSession{QString::fromLatin1(TestOffice::accountA), t};
            }(gate, jwt);
        };
    }
    // The factory holds copies of the address and the lookup, so a screen may call it at a time of
    // its own choosing. Each call builds a separate service with its own time client.
    std::function<std::unique_ptr<services::ActivityService>()> activityFactory(services::SessionLookup lookup) {
        const QString base = backend->baseUrl();
        return [base, lookup] {
            return std::make_unique<services::ActivityService>(
                std::make_shared<platform::NetTimeClient>(std::make_shared<platform::NetTime>()), lookup, base);
        };
    }

    // With waitLoaded the screen is returned ready for a user action. Cases that hold back one of
    // its loads park the route first and pass false, as waiting for that load would only run into
    // the timeout.
    screens::AccountScreen* openAccount(bool waitLoaded) {
        screens::AccountScreenDeps deps;
        deps.prefs = &prefs;
        deps.account = &account;
        const QString jwt = token;
        // This lookup has nothing to wait for, so the session gate plays no part in the account
        // cases; they are held by parked routes alone.
        deps.makeActivity = activityFactory([jwt]() -> QCoro::Task<services::StoredSession> {
            co_return services::StoredSession{QString::fromLatin1(TestOffice::accountA), jwt};
        });
        auto* screen = new screens::AccountScreen(*service, deps);
        push(screen);
        if (waitLoaded) {
            // The loads may end before the screen is pushed: their effect is waited for.
            auto* field = screen->findChild<QLineEdit*>(QStringLiteral("account-device-name"));
            EXPECT_TRUE(waitUntil([&] { return field->isEnabled() && screen->lanView().visible; }));
        }
        return screen;
    }
};

// The screen is checked before use and not touched after the co_await, because it may have been
// destroyed while the layout read was parked.
QCoro::Task<void> addRoom(QPointer<screens::RoomsScreen> screen) {
    if (!screen) co_return;
    const bool added = co_await screen->createRoom(QStringLiteral("Op 9"));
    (void)added;
}

// The rooms surface, its layout read held while it adds a room.
QWidget* openRoomsAndAdd(LeaveMidWorkTest& t) {
    EXPECT_TRUE(corvane::testing::awaitTask(services::MainScreenStore(t.prefs).setRoomsFloorPlanView(false)).ok());
    // The session's device options, going with the screen.
    auto* deviceOptions = new services::DeviceOptionsService(t.prefs);
    auto* screen = new screens::RoomsScreen(*t.service, *t.store, t.prefs, *deviceOptions, &t.account);
    // The screen's constructor needs the service, so it can become a child only now. Qt deletes
    // children after the screen's own destructor body and members, so the service outlasts both.
    deviceOptions->setParent(screen);
    // Attached before the push, so that a load ending during the push is counted too.
    QSignalSpy loaded(screen, &screens::RoomsScreen::loaded);
    t.push(screen);
    EXPECT_TRUE(corvane::testing::waitForCount(loaded, 1));
    // Without this the add could be served from the layout kept by the first load, and no read
    // would arrive to be parked.
    t.service->layouts().invalidateChannelCache();
    t.park("/query");
    platform::startUnawaited(addRoom(screen), QStringLiteral("test"));
    return screen;
}

// Where a screen's own load is under test, the route is parked or the gate left closed before the
// push. Where a user action is, the first load is waited for and the route parked after it.
const LeaveCase kCases[] = {
    {"RoomsAddWhileItsLayoutReadWaits",
     Leave::pop,
     [](LeaveMidWorkTest& t) -> QWidget* { return openRoomsAndAdd(t); },
     [](LeaveMidWorkTest& t) { return t.parked(); },
     {}},
    {"ActivityLoadWhileItsSessionReadWaits",
     Leave::pop,
     [](LeaveMidWorkTest& t) -> QWidget* {
         // The gate is still closed, so the load stops in the session lookup. No route is parked,
         // hence the waiting function below has nothing to look for and returns true.
         auto* screen = new screens::ActivityScreen(t.activityFactory(t.gatedLookup()));
         t.push(screen);
         return screen;
     },
     [](LeaveMidWorkTest&) { return true; },
     {}},
    {"ActivityLoadWhileItsAnswerWaits",
     Leave::pop,
     [](LeaveMidWorkTest& t) -> QWidget* {
         t.park("/v1/account/activity");
         // Opened in advance so that the lookup passes and the load gets as far as its request,
         // whose answer is parked.
         t.sessionGate.open();
         auto* screen = new screens::ActivityScreen(t.activityFactory(t.gatedLookup()));
         t.push(screen);
         return screen;
     },
     [](LeaveMidWorkTest& t) { return t.parked(); },
     {}},
    {"AccountSettingsReadCovered", Leave::cover,
     [](LeaveMidWorkTest& t) -> QWidget* {
         t.park("/query");
         return t.openAccount(false);
     },
     [](LeaveMidWorkTest& t) { return t.parked(); },
     [](QWidget* w) {
         // All three are needed: a read that failed or never ended must not pass for a settled
         // one.
         const screens::LanRowsView view = static_cast<screens::AccountScreen*>(w)->lanView();
         return view.visible && view.accountEnabled && !view.accountNotLoaded;
     }},
    {"AccountNameSaveCovered", Leave::cover,
     [](LeaveMidWorkTest& t) -> QWidget* {
         auto* screen = t.openAccount(true);
         screen->findChild<QLineEdit*>(QStringLiteral("account-device-name"))->setText(QStringLiteral("Op 2 Wall"));
         // The rename reads the device's preferences first.
         t.park("/query");
         // Started without waiting for it, since the save cannot end while its read is parked.
         platform::startUnawaited(screen->save(), QStringLiteral("test"));
         return screen;
     },
     [](LeaveMidWorkTest& t) { return t.parked(); },
     [](QWidget* w) {
         auto* screen = static_cast<screens::AccountScreen*>(w);
         return !screen->saving() && screen->findChild<QLineEdit*>(QStringLiteral("account-device-name"))->isEnabled();
     }},
    {"AccountLanSwitchCovered", Leave::cover,
     [](LeaveMidWorkTest& t) -> QWidget* {
         auto* screen = t.openAccount(true);
         t.park("/query");
         platform::startUnawaited(screen->setLanAccount(false), QStringLiteral("test"));
         return screen;
     },
     [](LeaveMidWorkTest& t) { return t.parked(); },
     [](QWidget* w) {
         const screens::LanRowsView view = static_cast<screens::AccountScreen*>(w)->lanView();
         // The switch was set to off, so besides being usable again it has to show that value.
         return view.accountEnabled && !view.accountChecked;
     }},
    {"AccountActivityCovered", Leave::cover,
     [](LeaveMidWorkTest& t) -> QWidget* {
         // Only the activity route is parked, so the screen's /query loads are free to finish.
         t.park("/v1/account/activity");
         return t.openAccount(false);
     },
     [](LeaveMidWorkTest& t) { return t.parked(); },
     [](QWidget* w) { return w->findChild<QWidget*>(QStringLiteral("account-activity-progress")) == nullptr; }},
    {"ChannelsCreateCovered", Leave::cover,
     [](LeaveMidWorkTest& t) -> QWidget* {
         screens::ChannelsScreenDeps deps;
         deps.prefs = &t.prefs;
         deps.account = &t.account;
         auto* screen = new screens::ChannelsScreen(*t.service, deps);
         QSignalSpy loaded(screen, &screens::ChannelsScreen::listLoaded);
         t.push(screen);
         EXPECT_TRUE(corvane::testing::waitForCount(loaded, 1));
         t.park("/query");
         platform::startUnawaited(screen->create(QStringLiteral("Front desk 2")), QStringLiteral("test"));
         return screen;
     },
     [](LeaveMidWorkTest& t) { return t.parked(); },
     [](QWidget* w) {
         auto* add = w->findChild<widgets::CorvButton*>(QStringLiteral("channels-add"));
         return add && add->isEnabled() && add->label() == QStringLiteral("+ Add channel");
     }},
    {"SetupLoadsWhenTheWindowGoes",
     Leave::quit,
     [](LeaveMidWorkTest& t) -> QWidget* {
         t.park("/query");
         screens::SetupScreenDeps deps;
         deps.prefs = &t.prefs;
         deps.account = &t.account;
         deps.messenger = t.messenger;
         deps.demoTools = [] { return false; };
         auto* screen = new screens::SetupScreen(*t.service, std::move(deps));
         t.push(screen);
         return screen;
     },
     [](LeaveMidWorkTest& t) { return t.parked(); },
     {}},
    {"RoomsAddWhenTheWindowGoes",
     Leave::quit,
     [](LeaveMidWorkTest& t) -> QWidget* { return openRoomsAndAdd(t); },
     [](LeaveMidWorkTest& t) { return t.parked(); },
     {}},
    {"AccountLoadsWhenTheWindowGoes",
     Leave::quit,
     [](LeaveMidWorkTest& t) -> QWidget* {
         // The same held read as in AccountSettingsReadCovered, but here the whole window goes
         // while it waits.
         t.park("/query");
         return t.openAccount(false);
     },
     [](LeaveMidWorkTest& t) { return t.parked(); },
     {}},
};

void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }

TEST_P(LeaveMidWorkTest, TheAnswerAfterLeavingTouchesNothingGoneAndLeavesNothingBusy) {
    const LeaveCase& c = GetParam();
    // The QPointer turns null when the screen is destroyed, so the test can watch it go without
    // touching it.
    QPointer<QWidget> screen = c.openAndStart(*this);
    ASSERT_TRUE(screen);
    // If the work had already ended, leaving the screen would put nothing to the test and the case
    // would pass for no reason.
    ASSERT_TRUE(c.waiting(*this)) << "the work did not wait for the held answer";
    if (c.leave == Leave::quit) {
        window.reset();
        navigator = nullptr;
        // No wait is needed here: destroying the window destroys its child widgets at once,
        // whereas a popped screen goes some time after pop().
        ASSERT_TRUE(screen.isNull());
        release();
        EXPECT_TRUE(corvane::testing::settle());
        return;
    }
    if (c.leave == Leave::pop) {
        navigator->pop();
        // The answer stays held until the screen is really gone. Released earlier, it could arrive
        // while the screen still exists, and the case would show nothing.
        ASSERT_TRUE(waitUntil([&] { return screen.isNull(); }));
        release();
        EXPECT_TRUE(corvane::testing::settle());
        return;
    }
    auto* cover = new QWidget;
    push(cover);
    ASSERT_FALSE(navigator->isCurrent(screen));
    release();
    EXPECT_TRUE(corvane::testing::settle());
    navigator->pop();
    // The screen is judged only when it is current again and the transition has ended; one
    // destroyed while covered fails this wait.
    ASSERT_TRUE(waitUntil([&] { return screen && navigator->isCurrent(screen) && !navigator->isAnimating(); }));
    EXPECT_TRUE(waitUntil([&] { return c.settled(screen); })) << "the covered screen stayed busy";
}

INSTANTIATE_TEST_SUITE_P(Screens, LeaveMidWorkTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

}  // namespace
