/*
 * Lets a test drive a real RoomListView and read back what it asked its host to do. A test takes
 * data(), changes the inputs it cares about, passes them to make(), and then clicks through the
 * helpers. Each host callback appends one line to a shared list, which calls() returns in the
 * order the calls came. The clock and the timers are separate: advancing the timers does not
 * change *now, so a test that needs both must move both.
 */
#pragma once

// A room list over a fake host: the host's data, a record of every callback
// with its arguments, and a clock and timers the test moves by hand. Clicks are
// real mouse events on the view's controls.

#include "support/manual_timer_source.h"
#include "widgets/corv_button.h"
#include "widgets/room_list/group_header.h"
#include "widgets/room_list/person_row.h"
#include "widgets/room_list/room_list_view.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace corvane::testing {

// 2026-03-02 10:00 UTC.
inline models::Timestamp listNow() { return models::Timestamp::fromMSecs(1772445600000); }

// The times count back from the fixed listNow(), not from the fixture's movable clock, so moving
// that clock forward makes the patient's stay longer. With the default 120, both since and movedAt
// are two minutes before it. The key for number 1 is "p1".
inline models::Presence listPatient(int n, std::optional<QString> room, qint64 movedSecsAgo = 120,
                                    std::optional<QString> state = std::nullopt) {
    const models::Timestamp at = listNow().addSecs(-movedSecsAgo);
    return models::Presence({.kind = models::PresenceKind::patient,
                             .n = n,
                             .room = std::move(room),
                             .since = at,
                             .movedAt = at,
                             .state = std::move(state)});
}

// Staff carry no state here; theirs is looked up in roomStates under their plain name, while their
// key has a prefix, as in "s:Ana".
inline models::Presence listStaff(const QString& name, std::optional<QString> room, qint64 movedSecsAgo = 120) {
    const models::Timestamp at = listNow().addSecs(-movedSecsAgo);
    return models::Presence(
        {.kind = models::PresenceKind::staff, .name = name, .room = std::move(room), .since = at, .movedAt = at});
}

// The tone is an index into the theme's tones, and the ids must match the state entries: "blocked"
// here is the id that data() gives Lab.
inline QList<models::RoomStateButton> listRoomButtons() {
    return {models::RoomStateButton({.id = "ready", .label = "Ready", .tone = 0}),
            models::RoomStateButton({.id = "inUse", .label = "In use", .tone = 1}),
            models::RoomStateButton({.id = "blocked", .label = "Blocked", .tone = 4})};
}

// Every callback the view made, as one line each: "move p1 Exam 2".
struct FakeListHost {
    QStringList calls;
};

// The view is declared last and so destroyed first, while the host, timers and clock it uses still
// exist.
struct RoomListFixture {
    std::shared_ptr<FakeListHost> host = std::make_shared<FakeListHost>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<models::Timestamp> now = std::make_shared<models::Timestamp>(listNow());
    std::unique_ptr<widgets::RoomListView> view;

    widgets::FloorViewInputs data() {
        widgets::FloorViewInputs in;
        in.roomNames = {"Exam 1", "Exam 2", "Lab"};
        in.staffNames = {"Ana", "Bo"};
        in.stateButtonsFor = [](const QString&) { return listRoomButtons(); };
        // Only "wait" has a countdown, 300 s or five minutes. The two patients below start without
        // a state, so a test has to set it.
        in.patientButtons = {models::RoomStateButton(
                                 {.id = "wait", .label = "Waiting", .tone = 3, .countdown = std::chrono::seconds(300)}),
                             models::RoomStateButton({.id = "seen", .label = "Seen", .tone = 0})};
        // Set 600 s before listNow(), so its age reads "10m" until the clock is moved.
        in.roomStates.insert("Lab", models::RoomStateEntry(listNow().addSecs(-600), "blocked", "Blocked"));
        for (const models::Presence& p :
             {listPatient(1, QStringLiteral("Exam 1")), listPatient(2, QStringLiteral("Exam 2")),
              listStaff("Ana", QStringLiteral("Exam 1"))})
            in.people.insert(p.key(), p);
        // The callbacks hold the host weakly, so inputs that outlive the fixture do not keep it
        // alive, and a late call is dropped instead of touching freed memory.
        std::weak_ptr<FakeListHost> weak = host;
        auto record = [weak](QString line) {
            if (auto h = weak.lock()) h->calls << line;
        };
        // These coroutines take their arguments by value and finish without suspending. The
        // captured record lives in the lambda, not in the coroutine's frame, so adding a co_await
        // before using it would require the lambda to outlive the wait. A person moved out of all
        // rooms is logged as "move p1 none".
        in.onMovePerson = [record](models::Presence p, std::optional<QString> room) -> QCoro::Task<void> {
            record("move " + p.key() + " " + room.value_or("none"));
            co_return;
        };
        in.onCheckout = [record](models::Presence p) -> QCoro::Task<void> {
            record("checkout " + p.key());
            co_return;
        };
        in.onLabel = [record](models::Presence p, QString text) -> QCoro::Task<void> {
            record("label " + p.key() + " " + text);
            co_return;
        };
        in.onNextNumber = [record]() -> QCoro::Task<void> {
            record("next");
            co_return;
        };
        in.onNewDay = [record]() -> QCoro::Task<void> {
            record("newday");
            co_return;
        };
        in.onSetRoomState = [record](QString name, models::RoomStateButton b) -> QCoro::Task<void> {
            record("roomstate " + name + " " + b.id());
            co_return;
        };
        in.onSetPersonState = [record](models::Presence p, models::RoomStateButton b) -> QCoro::Task<void> {
            record("personstate " + p.key() + " " + b.id());
            co_return;
        };
        in.composeOptionsFor = [](const QString&) {
            return widgets::FloorComposeOptions{{"Help", "Exam"}, {{"Dr. Bo", std::nullopt}, {"Ana", "In use"}}};
        };
        in.onSendFromPlan = [record](QString room, QString who, QString what) -> QCoro::Task<void> {
            record("send " + room + " / " + who + " / " + what);
            co_return;
        };
        in.onQuickReply = [record](QString label) -> QCoro::Task<void> {
            record("reply " + label);
            co_return;
        };
        // The action is logged as its enum number and announce as 1 or 0, so reordering the enum
        // changes the expected lines.
        in.onStaffDay = [record](QString name, widgets::StaffDayAction action, bool announce) -> QCoro::Task<void> {
            record(QStringLiteral("day %1 %2 %3").arg(name).arg(int(action)).arg(announce));
            co_return;
        };
        return in;
    }

    widgets::RoomListViewEnv env() {
        widgets::RoomListViewEnv e;
        e.timers = timers;
        // The lambda shares the pointer and reads through it at each call, so assigning to *now
        // changes the time for a view already built.
        auto clock = now;
        e.now = [clock] { return *clock; };
        return e;
    }

    // A second call destroys the previous view, so references and row pointers taken from it must
    // not be used afterwards.
    widgets::RoomListView& make(widgets::FloorViewInputs in, int width = 1200, int height = 800) {
        view = std::make_unique<widgets::RoomListView>(std::move(in), env());
        view->resize(width, height);
        view->show();
        // Lets pending layout and show events run, so that rows and buttons have their final
        // places before the first click.
        QCoreApplication::processEvents();
        return *view;
    }
    widgets::RoomListView& make() { return make(data()); }

    QStringList calls() const { return host->calls; }

    // The visible button with that label under `parent` (the whole view by default).
    widgets::CorvButton* button(const QString& label, QWidget* parent = nullptr) const {
        // The same label can occur in hidden parts too, so only a button shown within the view
        // counts. Null means there is none, which click() reports as a failure.
        QWidget* root = parent ? parent : view.get();
        for (auto* b : root->findChildren<widgets::CorvButton*>())
            if (b->label() == label && b->isVisibleTo(view.get())) return b;
        return nullptr;
    }
    widgets::CorvButton* named(const QString& name) const {
        for (auto* b : view->findChildren<widgets::CorvButton*>(name))
            if (b->isVisibleTo(view.get())) return b;
        return nullptr;
    }
    // A null point means the centre, and QPoint(0, 0) is null too, so the very corner cannot be
    // asked for. On a null widget the assertion leaves only this function and the test runs on.
    static void click(QWidget* w, QPoint at = {}) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
    }
    // A tap on a group header away from its buttons.
    void tapHeader(const QString& key) const { click(view->headerOf(key), QPoint(24, 20)); }
    void tapRow(const QString& key) const { click(view->rowOf(key), QPoint(50, 20)); }
    // The key must have a row, as it is not checked. The result is null while the row has not yet
    // made its actions, which a long list does when the row is first shown.
    widgets::CorvButton* rowAction(const QString& key, const char* name) const {
        return view->rowOf(key)->findChild<widgets::CorvButton*>(QString::fromLatin1(name));
    }
    widgets::CorvButton* headerAction(const QString& room, const char* name) const {
        return view->headerOf(room)->findChild<widgets::CorvButton*>(QString::fromLatin1(name));
    }
    // A chip of the open chip row named `rowName`.
    widgets::CorvButton* chip(const char* rowName, const QString& label) const {
        for (QWidget* row : view->findChildren<QWidget*>(QString::fromLatin1(rowName)))
            if (row->isVisibleTo(view.get()))
                if (auto* b = button(label, row)) return b;
        return nullptr;
    }
    bool chipRowOpen(const char* rowName) const {
        for (QWidget* row : view->findChildren<QWidget*>(QString::fromLatin1(rowName)))
            if (row->isVisibleTo(view.get())) return true;
        return false;
    }
};

}  // namespace corvane::testing
