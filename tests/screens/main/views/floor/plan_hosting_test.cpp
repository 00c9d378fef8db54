// The hosting of the floor plan and the room list: a page composed on either
// view carries its Who and its What in their own places, the plan and the staff
// register are saved through the checked readers with the red notes on failure,
// and moving a staff member into a room offers the "Tell" bar.

#include "screens/main/views/floor/plan_hosting.h"
#include "backend/backend_test_support.h"
#include "platform/preferences/memory_preference_store.h"
#include "screens/main/views/floor/plan_send.h"
#include "services/page/page_service.h"
#include "services/stores/presence_store.h"
#include "support/await_task.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "ui/snack_bar_messenger.h"
#include "ui/snack_bar_view.h"
#include "widgets/floor/plan/floor_plan_view.h"
#include "widgets/room_list/room_list_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <QAction>
#include <QCoroSignal>
#include <QCoroTask>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace corvane::screens;
using namespace corvane::models;
using corvane::platform::MemoryPreferenceStore;
using corvane::widgets::FloorPlanView;
using corvane::widgets::RoomListView;
using corvane::widgets::StaffDayAction;

namespace {

using P = ButtonPurpose;

// Each button's index is the list size before it is added, so it equals the position in the
// column: "Room 1" gets 0 and "Room 2" gets 1. The "@" numbers that picked() prints are checked
// against these indexes.
LayoutItemSet planColumn(const QString& title, const QStringList& labels) {
    QList<LayoutItem> items;
    for (const auto& label : labels) items.append(LayoutItem(label, items.size()));
    return LayoutItemSet(title, 1, {}, {}, {}, items);
}

// Where | Who | What: the columns in another order than the send's arguments.
Board officeBoard() {
    // The column order fixes the first number in picked(): 0 is Where, 1 is Who, 2 is What.
    // Reordering the columns here changes the expected strings in the tests below.
    return Board({planColumn("Where", {"Room 1", "Room 2"}), planColumn("Who", {"Ana (RN)", "Dr. Bo"}),
                  planColumn("What", {"Exam", "Help"})},
                 {{P::where, P::where}, {P::who, P::who}, {P::what, P::what}});
}

// 2026-03-02 10:00 UTC.
Timestamp fixedNow() { return Timestamp::fromMSecs(1772445600000); }

// One call of deps.sendPicks: the picks by column and the text composed from them.
struct SentPicks {
    Selections selections;
    QString text;
};

// The order of the members matters. The messenger needs the window, and the people service is
// built from the presence store. The hosting comes last, so it is destroyed first, while the
// objects its callbacks reach still exist. Those callbacks capture this, so a fixture must stay
// where it was built.
struct HostingFixture {
    QWidget window;
    corvane::ui::SnackBarMessenger messenger{&window};
    MemoryPreferenceStore prefs;
    corvane::services::PresenceStore presenceStore{prefs, [] { return fixedNow(); }};
    QList<Presence> told;
    // Stands for telling the other computers: the presence is recorded in told and answered as a
    // success.
    corvane::services::FloorPeople people{[this](std::optional<QString>, Presence p) -> QCoro::Task<bool> {
                                              told << p;
                                              co_return true;
                                          },
                                          presenceStore, [] { return fixedNow(); }};
    // The presences known on this computer. A move comes back through onLocalPresence and is seen
    // by the next context or floor snapshot, as both are made from this map on request.
    PresenceMap presence;

    // The account.
    std::optional<FloorPlan> accountPlan = FloorPlan();
    // When set, reads and saves of the plan wait for the test to open them.
    QAction* readGate = nullptr;
    QAction* saveGate = nullptr;
    // When false, saves of the plan and of the register answer false and record nothing.
    bool saveOk = true;
    // An empty optional stands for a read that failed, which differs from a register that was read
    // and holds nobody.
    std::optional<StaffDays> accountDays = StaffDays();
    QList<FloorPlan> savedPlans;
    QList<StaffDays> savedDays;
    // One entry for each broadcast: its values, with the message as the last string.
    QList<QStringList> broadcasts;
    QList<SentPicks> sent;
    QList<bool> peopleOutcomes;
    // roleCan looks into this set at the time of the call, so a test can take capabilities away
    // after the hosting is built.
    QSet<Capability> can{Capability::resetNumbers, Capability::designFloor, Capability::editBoard};

    std::unique_ptr<PlanHosting> hosting;

    HostingFixture() {
        window.resize(900, 600);
        window.show();
        PlanHostingDeps deps;
        // A read answers what the account held when it began.
        deps.account.floorPlanChecked = [this]() -> QCoro::Task<std::optional<FloorPlan>> {
            const std::optional<FloorPlan> held = accountPlan;
            // A trigger that comes before this wait is missed, so the read has to be under way
            // before the test opens the gate.
            if (readGate) co_await qCoro(readGate, &QAction::triggered);
            co_return held;
        };
        // After the wait the code still reaches the fixture through the closure's captured this,
        // so the stored function has to outlive a save that is held at the gate. saveOk is read
        // once the gate has opened.
        deps.account.saveFloorPlan = [this](corvane::services::ActionPass, FloorPlan plan) -> QCoro::Task<bool> {
            if (saveGate) co_await qCoro(saveGate, &QAction::triggered);
            // The save is recorded but accountPlan stays as it was. A later read therefore answers
            // the older plan until the test sets a new one, which the reload test relies on.
            if (saveOk) savedPlans << plan;
            co_return saveOk;
        };
        deps.account.staffDaysChecked = [this]() -> QCoro::Task<std::optional<StaffDays>> { co_return accountDays; };
        deps.account.saveStaffDays = [this](corvane::services::ActionPass, StaffDays days) -> QCoro::Task<bool> {
            if (saveOk) {
                savedDays << days;
                // Unlike the plan, a saved register becomes the account's, so a following action
                // that reads first builds on this one.
                accountDays = days;
            }
            co_return saveOk;
        };
        deps.account.broadcast = [this](QStringList values, QString message) -> QCoro::Task<bool> {
            // The parentheses put values and message into one entry; the values are this
            // coroutine's own copy, so appending to them changes nothing outside.
            broadcasts << (values << message);
            co_return true;
        };
        // The page service's count stands here: each action counts nothing.
        deps.account.track = [](QString) -> std::optional<corvane::services::UserAction> {
            return corvane::testing::TestActions::none();
        };
        deps.people = &people;
        deps.peopleContext = [this] {
            corvane::services::FloorPeopleContext c;
            c.people = presence;
            // Inserting under the same key replaces the former entry, so a moved person is not
            // listed twice.
            c.onLocalPresence = [this](const Presence& p) { presence.insert(p.key(), p); };
            c.setRoomState = [](QString, RoomStateButton) -> QCoro::Task<void> { co_return; };
            return c;
        };
        deps.afterPeople = [this](bool ok) { peopleOutcomes << ok; };
        deps.floor = [this] { return FloorSnapshot{{"Room 1", "Room 2"}, {"Ana (RN)", "Dr. Bo"}, {}, presence}; };
        deps.board = [] { return officeBoard(); };
        deps.sendPicks = [this](Selections s, QString text) -> QCoro::Task<void> {
            sent << SentPicks{s, text};
            co_return;
        };
        deps.roleCan = [this](Capability c) { return can.contains(c); };
        deps.messenger = &messenger;
        deps.now = [] { return fixedNow(); };
        // The dependencies are moved into the hosting, so all of them have to be set before this
        // line.
        hosting = std::make_unique<PlanHosting>(std::move(deps));
    }

    // Without a room the person is off the plan. Both times are the fixed moment, so no result
    // depends on the real clock.
    Presence staff(const QString& name, std::optional<QString> room = std::nullopt) {
        return Presence({.kind = PresenceKind::staff,
                         .name = name,
                         .room = std::move(room),
                         .since = fixedNow(),
                         .movedAt = fixedNow()});
    }
};

// Flattens the picks to "column:value@index" in column order, for example "0:Room 2@1" for the
// second button of the first column. A column without picks adds no string, so a missing What
// shows as a shorter list.
QStringList picked(const Selections& s) {
    QStringList out;
    for (int c = 0; c < s.size(); ++c)
        for (const auto& pick : s[c]) out << QStringLiteral("%1:%2@%3").arg(c).arg(pick.value).arg(pick.index);
    return out;
}

}  // namespace

TEST(PlanHosting, AComposeFromEitherViewCarriesWhoAndWhatInTheirOwnPlaces) {
    HostingFixture f;
    auto* plan = static_cast<FloorPlanView*>(f.hosting->buildFloorPlanMain(nullptr));
    // Built without a parent, the view belongs to this pointer. Being declared after the fixture,
    // it is destroyed before the hosting whose callbacks it holds.
    const std::unique_ptr<QWidget> ownPlan(plan);  // the view area owns it in the screen
    auto* list = static_cast<RoomListView*>(f.hosting->buildRoomListMain(nullptr));
    const std::unique_ptr<QWidget> ownList(list);  // the view area owns it in the screen
    // The views hand (room, who, what).
    corvane::testing::awaitTask(plan->data().onSendFromPlan("Room 2", "Dr. Bo", "Exam"));
    corvane::testing::awaitTask(list->inputs().onSendFromPlan("Room 1", "Ana (RN)", "Help"));
    // Stops the test here if a page is missing, as the lines below index into the list.
    ASSERT_EQ(f.sent.size(), 2);
    EXPECT_EQ(picked(f.sent[0].selections), (QStringList{"0:Room 2@1", "1:Dr. Bo@1", "2:Exam@0"}));
    EXPECT_EQ(f.sent[0].text, "Dr. Bo Exam Room 2") << "composed who, what, where";
    EXPECT_EQ(picked(f.sent[1].selections), (QStringList{"0:Room 1@0", "1:Ana (RN)@0", "2:Help@1"}));

    // A room without a Where button sends nothing; an empty What finds nothing.
    corvane::testing::awaitTask(plan->data().onSendFromPlan("Lab", "Dr. Bo", "Exam"));
    // "Lab" is not among the Where labels, so the count stays at the two pages sent before.
    EXPECT_EQ(f.sent.size(), 2);
    corvane::testing::awaitTask(plan->data().onSendFromPlan("Room 1", "Dr. Bo", ""));
    // The page still goes out, with a pick for the room and one for the person and none from
    // column 2.
    EXPECT_EQ(picked(f.sent[2].selections), (QStringList{"0:Room 1@0", "1:Dr. Bo@1"}));

    const auto options = plan->data().composeOptionsFor("Room 1");
    EXPECT_EQ(options.what, (QStringList{"Exam", "Help"}));
    ASSERT_EQ(options.who.size(), 2);
    EXPECT_EQ(options.who[0].who, "Ana (RN)");
}

TEST(PlanHosting, ViewsGetTheirCallbacksByRole) {
    HostingFixture f;
    auto planIn = f.hosting->planInputs();
    EXPECT_TRUE(planIn.onNewDay);
    EXPECT_TRUE(planIn.canDesign);
    EXPECT_TRUE(planIn.onSavePlan);
    EXPECT_TRUE(planIn.staffDays) << "the register is on by default";
    auto listIn = f.hosting->listInputs();
    // The room list is given no design callbacks even though the role still holds every capability
    // the fixture grants.
    EXPECT_FALSE(listIn.onSavePlan);
    EXPECT_FALSE(listIn.onPlanFromPhoto);
    EXPECT_FALSE(listIn.canDesign);
    f.can.clear();
    // The inputs are asked for again because the set built earlier keeps the callbacks it was
    // given.
    planIn = f.hosting->planInputs();
    EXPECT_FALSE(planIn.onNewDay) << "no capability to reset numbers";
    EXPECT_FALSE(planIn.onPlanFromPhoto) << "no capability to edit the board";
    EXPECT_FALSE(planIn.canDesign);
}

TEST(PlanHosting, PlanSaveKeepsTheLocalPlanAndSaysSoInRedWhenTheAccountIsNotUpdated) {
    HostingFixture f;
    auto* plan = static_cast<FloorPlanView*>(f.hosting->buildFloorPlanMain(nullptr));
    const std::unique_ptr<QWidget> ownPlan(plan);  // the view area owns it in the screen
    // The locked flag serves as a marker: the account's plan is unlocked, so a locked plan can
    // only be the one saved here.
    const FloorPlan locked({}, true);
    f.saveOk = false;
    corvane::testing::awaitTask(plan->data().onSavePlan(locked));
    EXPECT_TRUE(f.hosting->floorPlan().locked()) << "the local plan stays";
    EXPECT_TRUE(plan->data().plan.locked()) << "the view got it at once";
    EXPECT_EQ(f.messenger.currentText(), "The floor plan changed here, but the account was not updated.");

    // A plan that cannot be read replaces nothing; an equal one causes no rebuild.
    f.accountPlan.reset();
    // The read answers an empty optional, and the locked plan from the failed save has to survive
    // it.
    corvane::testing::awaitTask(f.hosting->loadFloorPlan());
    EXPECT_TRUE(f.hosting->floorPlan().locked());
    f.accountPlan = FloorPlan({}, true);
    // The spy is attached just before the second load, so changes signalled by the save and the
    // first load are not counted.
    QSignalSpy changed(f.hosting.get(), &PlanHosting::floorChanged);
    corvane::testing::awaitTask(f.hosting->loadFloorPlan());
    EXPECT_EQ(changed.count(), 0);
    // The same names in another order count as the same plan, so such a difference alone is no
    // reason to rebuild.
    EXPECT_TRUE(PlanHosting::samePlan(FloorPlan({}, false, {"a", "b"}), FloorPlan({}, false, {"b", "a"})));
}

TEST(PlanHosting, RegisterChangesReadTheAccountFirstAndWriteNothingFromAFailedRead) {
    HostingFixture f;
    // Someone else marked Dr. Bo in: the change applies to the account's register, not the local copy.
    f.accountDays = StaffDays().markIn("Dr. Bo", fixedNow().addSecs(-600));
    // The local register is still empty here. Had the change been applied to it, the saved
    // register would lack Dr. Bo and the check on him below would fail.
    corvane::testing::awaitTask(f.hosting->staffDayAction("Ana (RN)", StaffDayAction::markIn));
    ASSERT_EQ(f.savedDays.size(), 1);
    EXPECT_EQ(f.savedDays[0].statusOf("Dr. Bo", fixedNow()), StaffDayStatus::here);
    EXPECT_EQ(f.savedDays[0].statusOf("Ana (RN)", fixedNow()), StaffDayStatus::here);
    ASSERT_EQ(f.broadcasts.size(), 1);
    EXPECT_EQ(f.broadcasts[0], (QStringList{"Ana (RN)", "is in", "Ana (RN) is in"}));

    // Lunch, then back: "Back from lunch" and no second arrival page.
    corvane::testing::awaitTask(f.hosting->staffDayAction("Ana (RN)", StaffDayAction::lunch));
    // The same action as the first arrival, but from lunch: the broadcast count stays at 1, and
    // the return is told as a mark on the presence instead.
    corvane::testing::awaitTask(f.hosting->staffDayAction("Ana (RN)", StaffDayAction::markIn));
    EXPECT_EQ(f.broadcasts.size(), 1);
    ASSERT_FALSE(f.told.isEmpty());
    bool backFromLunch = false;
    // Searches every presence told so far, so the check does not depend on how many were told or
    // in which order.
    for (const Presence& p : f.told)
        for (const auto& mark : p.marks()) backFromLunch = backFromLunch || mark.label() == "Back from lunch";
    EXPECT_TRUE(backFromLunch);

    // The account cannot be read: shown here, nothing written, a red note.
    const int saves = int(f.savedDays.size());
    f.accountDays.reset();
    corvane::testing::awaitTask(f.hosting->staffDayAction("Dr. Bo", StaffDayAction::out));
    // Compared with the count taken before the failed read, since the earlier actions saved
    // registers of their own.
    EXPECT_EQ(f.savedDays.size(), saves);
    EXPECT_EQ(f.hosting->staffDays().statusOf("Dr. Bo", fixedNow()), StaffDayStatus::out);
    EXPECT_EQ(f.messenger.currentText(), "Who's in today changed here, but the account was not updated.");
}

TEST(PlanHosting, MovingStaffIntoARoomOffersTellAndMarksThemIn) {
    HostingFixture f;
    auto* list = static_cast<RoomListView*>(f.hosting->buildRoomListMain(nullptr));
    const std::unique_ptr<QWidget> ownList(list);  // the view area owns it in the screen
    corvane::testing::awaitTask(list->inputs().onMovePerson(f.staff("Ana (RN)"), QStringLiteral("Room 2")));
    // Staff are keyed by "s:" and the full name, including "(RN)".
    EXPECT_EQ(f.presence.value("s:Ana (RN)").room(), "Room 2");
    EXPECT_EQ(f.hosting->staffDays().statusOf("Ana (RN)", fixedNow()), StaffDayStatus::here);
    ASSERT_EQ(f.broadcasts.size(), 1) << "marked in with the arrival page";
    ASSERT_TRUE(f.messenger.isShowing());
    EXPECT_EQ(f.messenger.currentText(), "Ana (RN) is in Room 2");
    corvane::ui::SnackBarView* bar = f.messenger.currentView();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->objectName(), "tell-staff-bar");
    auto* tell = bar->findChild<QPushButton*>();
    ASSERT_TRUE(tell);
    // Compared in lower case, so capitals in the button do not matter. The button leaves out the
    // "(RN)" of the full name.
    EXPECT_EQ(tell->text().toLower(), QStringLiteral("tell ana"));
    tell->click();
    // The click gives the test no task to await, so it polls until the page has been recorded.
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return !f.sent.isEmpty(); }));
    // Lets pending work finish before the count, so that a second page from the same click would
    // be noticed.
    ASSERT_TRUE(corvane::testing::settle());
    ASSERT_EQ(f.sent.size(), 1);
    // Only the room and the person are picked; the offered page carries nothing from the What
    // column.
    EXPECT_EQ(picked(f.sent[0].selections), (QStringList{"0:Room 2@1", "1:Ana (RN)@0"}));

    // Lunch takes her off the plan; moving off the plan offers nothing.
    corvane::testing::awaitTask(f.hosting->staffDayAction("Ana (RN)", StaffDayAction::lunch));
    EXPECT_FALSE(f.presence.value("s:Ana (RN)").room());
    // Both the waiting bars and the one on show are removed, so the last check speaks only of the
    // move that follows.
    f.messenger.clear();
    f.messenger.removeCurrent();
    corvane::testing::awaitTask(list->inputs().onMovePerson(f.staff("Dr. Bo", "Room 1"), std::nullopt));
    EXPECT_FALSE(f.messenger.isShowing());
}

TEST(PlanHosting, RegisterSwitchedOffGivesNoRegisterAndANewDayOnlyRestartsNumbers) {
    HostingFixture f;
    f.accountDays = StaffDays().copyWith({.enabled = false});
    // The switch lies in the account's register, so it takes effect here once that register is
    // loaded.
    corvane::testing::awaitTask(f.hosting->loadStaffDays());
    EXPECT_FALSE(f.hosting->planInputs().staffDays);
    // The inputs are a temporary that lives to the end of this statement, so the callback still
    // exists while awaitTask runs it.
    corvane::testing::awaitTask(f.hosting->planInputs().onNewDay());
    EXPECT_TRUE(f.savedDays.isEmpty());
    // The new day reports one successful people action and leaves the register unsaved.
    EXPECT_EQ(f.peopleOutcomes, QList<bool>{true});
}

// A hosting through a page service of the local backend's office.
struct ServiceHosting {
    // Declared first and so destroyed last, after the hosting and the service that talk to it.
    decltype(corvane::backend::testing::startBackend()) backend = corvane::backend::testing::startBackend();
    MemoryPreferenceStore prefs;
    std::unique_ptr<corvane::services::SignalRPageService> service;
    QWidget window;
    corvane::ui::SnackBarMessenger messenger{&window};
    std::unique_ptr<PlanHosting> hosting;

    ServiceHosting() {
        // Without a backend the service and the hosting stay null, so a test has to assert the
        // backend before it uses either.
        if (!backend) return;
        using corvane::backend::testing::TestOffice;
        const QString token = backend->issueAccessToken(TestOffice::ownerA, TestOffice::accountA);
        corvane::services::PageServiceEnvironment env;
        env.apiBase = QUrl(backend->baseUrl());
        service = std::make_unique<corvane::services::SignalRPageService>(
            std::make_unique<corvane::services::DeliveryCoordinator>(), std::make_unique<corvane::services::Session>(),
            prefs, env);
        service->session().accountId = QString::fromLatin1(TestOffice::accountA);
        service->adoptPreparedSession(token, QStringLiteral("dev-1"), QStringLiteral("Front PC"));
        PlanHostingDeps deps;
        // The account functions are those of the real service here. Most other dependencies keep
        // their defaults, so these tests keep to plan and register changes.
        deps.account = FloorAccount::of(*service);
        deps.messenger = &messenger;
        hosting = std::make_unique<PlanHosting>(std::move(deps));
    }
    ~ServiceHosting() {
        // The body runs before the members are destroyed, so the service is disposed of while its
        // preferences and the backend still exist. It is null if no backend started or the test
        // has reset it.
        if (service) corvane::testing::awaitTask(service->dispose());
    }
};

// Against the local backend: a register that cannot be read is not overwritten.
TEST(PlanHosting, ThroughThePageServiceAFailedReadWritesNoRegister) {
    ServiceHosting f;
    ASSERT_TRUE(f.backend);
    // Reads go to "/query" and now fail with status 500, while "/command" is left alone, so a
    // write that was attempted would show up there.
    f.backend->setRouteRule(QStringLiteral("/query"), corvane::backend::RouteRule::forceStatus(500, -1, {}));
    corvane::testing::awaitTask(f.hosting->staffDayAction("Ana", StaffDayAction::markIn));
    // Gives a late request time to arrive; an empty list checked at once would prove little.
    EXPECT_TRUE(corvane::testing::settle());
    EXPECT_TRUE(f.backend->requestsTo(QStringLiteral("/command")).isEmpty()) << "nothing written, nothing announced";
    EXPECT_EQ(f.messenger.currentText(), "Who's in today changed here, but the account was not updated.");
}

// Once the page service went no action counts a change, and nothing is written: the
// change shows here and says so.
TEST(PlanHosting, WithItsPageServiceGoneAChangeWritesNothingAndSaysSo) {
    ServiceHosting f;
    ASSERT_TRUE(f.backend);
    corvane::testing::awaitTask(f.service->dispose());
    f.service.reset();
    // Commands sent up to now, closing the service included, are taken as the starting count, so
    // only new ones fail the test.
    const qsizetype commands = f.backend->requestsTo(QStringLiteral("/command")).size();
    corvane::testing::awaitTask(f.hosting->savePlanFromMain(FloorPlan({}, true)));
    EXPECT_TRUE(f.hosting->floorPlan().locked()) << "the change shows here";
    EXPECT_EQ(f.messenger.currentText(), "The floor plan changed here, but the account was not updated.");
    corvane::testing::awaitTask(f.hosting->staffDayAction("Ana", StaffDayAction::markIn));
    // Looks among the messenger's bars, since the note about the plan may still be the current
    // one.
    EXPECT_TRUE(f.messenger.hasBar("Who's in today changed here, but the account was not updated."));
    EXPECT_TRUE(corvane::testing::settle());
    EXPECT_EQ(f.backend->requestsTo(QStringLiteral("/command")).size(), commands) << "nothing written";
}

// The live view: a person dragged with the mouse is moved and told to the other
// computers; a room dragged in design mode is saved once and shown at once.
TEST(PlanHosting, TheLiveViewMovesPeopleAndSavesDesignDragsOnce) {
    HostingFixture f;
    // The rooms span 0 to 288 and 320 to 608 across, with a gap of 32 between them, so a point's x
    // tells which room it is in.
    f.accountPlan = FloorPlan({FloorElement("Room 1", FloorElementKind::room, 0, 0, 288, 192),
                               FloorElement("Room 2", FloorElementKind::room, 320, 0, 288, 192)},
                              true);
    corvane::testing::awaitTask(f.hosting->loadFloorPlan());
    const Presence patient({.kind = PresenceKind::patient,
                            .n = 1,
                            .room = QStringLiteral("Room 1"),
                            .since = fixedNow(),
                            .movedAt = fixedNow()});
    f.presence.insert(patient.key(), patient);
    auto* plan = static_cast<FloorPlanView*>(f.hosting->buildFloorPlanMain(nullptr));
    // The window becomes the parent and deletes the view, so no owning pointer is kept here,
    // unlike in the tests above.
    plan->setParent(&f.window);
    plan->setGeometry(0, 0, 900, 600);
    plan->show();
    f.hosting->refreshViews();
    QWidget* viewport = plan->findChild<QWidget*>("floor-plan-viewport");
    ASSERT_TRUE(viewport);
    // Turns plan coordinates into viewport pixels: scale by the zoom, then add the pan. With zoom
    // 0.5 and pan (10, 10), the point (44, 124) becomes (32, 72).
    auto at = [plan](QPointF world) { return (world * plan->camera().zoom + plan->camera().pan).toPoint(); };
    // The patient's token: the room's first spot, (44, 104), hit 20 below its top.
    const QPoint from = at({44, 124});
    // x 460 lies between 320 and 608 and y 90 between 0 and 192, so the drop is inside Room 2.
    const QPoint to = at({460, 90});
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // Moves in quarters of the way, so the view sees a drag under way and the last step lands
    // exactly on the drop point.
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(viewport, from + (to - from) * i / 4);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return !f.told.isEmpty(); }));
    EXPECT_EQ(f.told.last().room(), QStringLiteral("Room 2"));
    EXPECT_EQ(f.presence.value("p1").room(), QStringLiteral("Room 2"));

    // Unlocked, the owner designs: a room dragged sideways is saved once.
    corvane::testing::awaitTask(plan->data().onSavePlan(f.hosting->floorPlan().copyWith({.locked = false})));
    // Unlocking was itself a save; it is dropped so that the count below covers the drag alone.
    f.savedPlans.clear();
    // Inside Room 1, which spans 288 by 192 from the origin.
    const QPoint room = at({150, 40});
    QTest::mousePress(viewport, Qt::LeftButton, {}, room);
    // Four steps of 30 viewport pixels straight down, 120 in all; x stays the same.
    for (int i = 1; i <= 4; ++i) QTest::mouseMove(viewport, room + QPoint(0, 30 * i));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, room + QPoint(0, 120));
    ASSERT_TRUE(corvane::testing::waitUntil([&] { return !f.savedPlans.isEmpty(); }));
    ASSERT_TRUE(corvane::testing::settle());
    EXPECT_EQ(f.savedPlans.size(), 1);
    // Only the direction is checked, because how far 120 pixels reach on the plan depends on the
    // zoom.
    EXPECT_GT(f.hosting->floorPlan().byName("Room 1")->y(), 0) << "the view shows the moved room at once";
    EXPECT_EQ(plan->data().plan.byName("Room 1")->y(), f.hosting->floorPlan().byName("Room 1")->y());
}

// A reload that began before a save of the plan ended answers an older plan: it
// must not replace the saved one (the dragged room would snap back and the next
// drag save over it). A reload begun after the save ends shows the account's plan.
TEST(PlanHosting, AReloadBegunBeforeASaveEndedKeepsTheSavedPlan) {
    enum class Order { readThenSave, readDuringSave, saveThenRead };
    struct Case {
        const char* what;
        Order order;
        // Whether the plan answered by the reload should be the one shown at the end.
        bool applied;
    };
    const Case cases[] = {
        {"a read answering after a save that began later", Order::readThenSave, false},
        {"a read while the save is under way", Order::readDuringSave, false},
        {"a read after the save ended", Order::saveThenRead, true},
    };
    // The y tells where a plan came from: 0 is the account's at the start, 96 the one saved here,
    // 200 the one changed elsewhere afterwards.
    const auto at = [](double y) {
        return FloorPlan({FloorElement("Room 1", FloorElementKind::room, 0, y, 288, 192)});
    };
    for (const Case& c : cases) {
        HostingFixture f;
        f.accountPlan = at(0);
        corvane::testing::awaitTask(f.hosting->loadFloorPlan());
        QAction readGate;
        QAction saveGate;
        switch (c.order) {
            case Order::readThenSave: {
                f.readGate = &readGate;
                // A QCoro task starts running when called, so the read has already taken the plan
                // with y 0 and waits at the gate when the save below begins.
                QCoro::Task<void> loading = f.hosting->loadFloorPlan();
                corvane::testing::awaitTask(f.hosting->savePlanFromMain(at(96)));
                // The save has ended by now, and the read answers y 0; the hosting has to keep 96.
                readGate.trigger();
                corvane::testing::awaitTask(std::move(loading));
                break;
            }
            case Order::readDuringSave: {
                f.saveGate = &saveGate;
                // The save stops at its gate, so the ungated read below starts and ends while it
                // is under way, answering y 0.
                QCoro::Task<void> saving = f.hosting->savePlanFromMain(at(96));
                corvane::testing::awaitTask(f.hosting->loadFloorPlan());
                saveGate.trigger();
                corvane::testing::awaitTask(std::move(saving));
                break;
            }
            case Order::saveThenRead:
                // No gate is set in this case, so the save has fully ended before the reload
                // starts.
                corvane::testing::awaitTask(f.hosting->savePlanFromMain(at(96)));
                f.accountPlan = at(200);  // moved on another computer since
                corvane::testing::awaitTask(f.hosting->loadFloorPlan());
                break;
        }
        EXPECT_EQ(f.savedPlans.size(), 1) << c.what;
        // 200 is expected where the reload applies and 96 where it came too early; a 0 would mean
        // that the old plan had replaced the saved one.
        EXPECT_EQ(f.hosting->floorPlan().byName("Room 1")->y(), c.applied ? 200 : 96) << c.what;
    }
}
