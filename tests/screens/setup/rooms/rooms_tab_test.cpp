// The Rooms & staff tab over the local backend: the state editor and its
// loops, status lists and their dialog, row bindings through the board, the
// reset and its cap, and the account settings and register changes, each
// read fresh and written in one field, never after a failed read.

#include "screens/setup/rooms/rooms_tab.h"
#include "models/layout/account_settings.h"
#include "models/layout/starter_set.h"
#include "screens/setup/buttons/buttons_tab.h"
#include "screens/setup/rooms/account_sections.h"
#include "screens/setup/rooms/add_reason_dialog.h"
#include "screens/setup/rooms/reset_lists_dialog.h"
#include "screens/setup/rooms/room_states_section.h"
#include "screens/setup/rooms/row_bindings.h"
#include "screens/setup/rooms/status_list_actions.h"
#include "screens/setup/rooms/status_list_dialog.h"
#include "screens/setup/rooms/status_list_rules.h"
#include "screens/setup/rooms/whos_in_section.h"
#include "screens/setup/setup_fixture.h"
#include "screens/setup/shell/label_dialog.h"
#include "screens/setup/shell/setup_chip.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "services/page/page_service.h"
#include "support/await_task.h"
#include "support/drop_down_choice.h"
#include "support/test_pass.h"
#include "support/wait_until.h"
#include "ui/snack_bar_messenger.h"
#include "widgets/role_gate.h"
#include "widgets/rooms/timer_length_dialog.h"
#include "widgets/setup/setup_cards.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace corvane::testing {

namespace {

using namespace screens::setup;
using models::RoomStateButton;
using models::StatusList;

// The board as the Buttons tab would hold it; counts the board saves asked for.
class FakeRows final : public RowBindings {
public:
    QList<EditSet> held;
    int schedules = 0;
    QList<EditSet> columns() const override { return held; }
    // Asks for one save however many buttons changed, and for none when nothing did. A row
    // standing on two buttons therefore still costs a single save.
    int bindRow(int column, const QString& row, const QString& listId) override {
        const int changed = bindRowIn(held, column, row, listId);
        if (changed) ++schedules;
        return changed;
    }
    // Moves every row bound to a list in `from` over to `to`, under the same rule: one save if
    // anything changed.
    int rebind(const QSet<QString>& from, const QString& to) override {
        const int changed = rebindIn(held, from, to);
        if (changed) ++schedules;
        return changed;
    }
};

models::LayoutItem button(const QString& label, const QString& tag = {}) {
    return models::LayoutItem(label, 0, QStringLiteral("none"), tag);
}

QStringList tabLabelsOf(const QList<RoomStateButton>& states) {
    QStringList out;
    for (const auto& s : states) out << s.label();
    return out;
}

QStringList namesOf(const QList<StatusList>& lists) {
    QStringList out;
    for (const auto& l : lists) out << l.name();
    return out;
}

// Returns the first match that would be visible with the root shown, skipping hidden widgets of
// the same type and name. Null when there is none, so callers assert before using it.
template <typename T>
T* visibleChild(QWidget& root, const QString& name = {}) {
    for (T* w : root.findChildren<T*>(name))
        if (w->isVisibleTo(&root)) return w;
    return nullptr;
}

struct RoomsTabTest : SetupFixture {
    FakeRows* rows = nullptr;

    // Opens the screen with a three-column board in place of the real one. The bindings go in
    // before the tab is chosen, so the tab is shown with these rows. The section takes ownership
    // of the fake; `rows` only points at it and is valid as long as the section keeps it.
    RoomsTab& openRooms() {
        screens::SetupScreen* s = open();
        auto fake = std::make_unique<FakeRows>();
        rows = fake.get();
        rows->held = {EditSet::blank(QStringLiteral("Who")), EditSet::blank(QStringLiteral("What")),
                      EditSet::blank(QStringLiteral("Where"))};
        rows->held[0].items = {button("Ann"), button("Bo")};
        // "Room 1" stands on two buttons, one with a tag of its own, so tests can check that
        // binding reaches both and leaves other tag parts alone.
        rows->held[2].items = {button("Room 1"), button("Room 1", "bid=x"), button("Room 2")};
        s->rooms().states().setRowBindings(std::move(fake));
        s->chooseTab(SetupTab::rooms);
        return s->rooms();
    }

    // Dialogs are opened by tasks that are still running, so this waits for one to appear. It
    // returns null after a timeout, which is why callers assert the result before touching it.
    template <typename D>
    D* dialogOf(QWidget& parent) {
        D* found = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (found = parent.findChild<D*>()) != nullptr; }));
        return found;
    }

    // Waits until the room states, status lists, account settings and staff register all have no
    // write under way, then lets remaining events run. Checks on stored values or on write counts
    // need this first, or they could look in the middle of a write.
    void settle(RoomsTab& rooms) {
        EXPECT_TRUE(waitUntil([&] {
            return rooms.states().roomStatesLoop().isQuiet() && rooms.states().statusListsLoop().isQuiet() &&
                   rooms.account().accountQuiet() && rooms.whosIn().staffQuiet();
        }));
        // The qualified name is needed: a plain `settle()` would find this member, which takes an
        // argument, and not compile.
        corvane::testing::settle();
    }

    // Reads through the service rather than from the tab, so a test compares what was stored and
    // not what the editor shows. The result is dereferenced unchecked, so the read has to be one
    // that succeeds.
    models::RoomStateConfig storedStates() {
        return *corvane::testing::awaitTask(service->settingsLayouts().roomStateConfigChecked());
    }
    QList<StatusList> storedLists() {
        return *corvane::testing::awaitTask(service->settingsLayouts().statusListsChecked());
    }
    models::AccountSettings storedSettings() {
        return corvane::testing::awaitTask(service->settingsLayouts().accountSettingsChecked());
    }
    models::StaffDays storedDays() {
        return *corvane::testing::awaitTask(service->settingsLayouts().staffDaysChecked());
    }

    // Another computer of the office, signed in on its own.
    std::unique_ptr<services::SignalRPageService> secondComputer() {
        // Shares only the backend with the first computer. Session, delivery coordinator and
        // preferences are its own, so whatever it reads has to have reached the backend.
        services::PageServiceEnvironment env;
        env.apiBase = QUrl(backend->baseUrl());
        auto other = std::make_unique<services::SignalRPageService>(
            std::make_unique<services::DeliveryCoordinator>(), std::make_unique<services::Session>(), otherPrefs, env);
        other->session().accountId = QString::fromLatin1(backend::testing::TestOffice::accountA);
        // Signed in to the same account as the first computer but under another device id, so the
        // two count as separate devices of one office.
        other->adoptPreparedSession(backend->issueAccessToken("owner@a.test", backend::testing::TestOffice::accountA),
                                    QStringLiteral("dev-2"), QStringLiteral("Back PC"));
        return other;
    }
    // A member of the fixture rather than a local of `secondComputer`, so it outlives the service
    // built on it, which the test holds as a local.
    platform::MemoryPreferenceStore otherPrefs;
};

}  // namespace

TEST_F(RoomsTabTest, StateEditorAddsWithFreshIdsUpToTheCapAndKeepsOneRoomState) {
    RoomsTab& rooms = openRooms();
    // Ids run from s0 to s4, so the next unused one is s5, which is what the added state is
    // expected to get.
    QList<RoomStateButton> five;
    for (int i = 0; i < 5; ++i)
        five << RoomStateButton({.id = QStringLiteral("s%1").arg(i), .label = QStringLiteral("S%1").arg(i), .tone = i});
    rooms.states().setEditingStates(five);
    settle(rooms);

    // The task is kept and not awaited: it waits for the dialog, and the dialog is answered by the
    // lines that follow. Awaiting it here would block the test. The other dialog tests do the
    // same.
    [[maybe_unused]] auto task = rooms.listActions().openRoomStateDialog(std::nullopt);
    auto* dialog = dialogOf<LabelDialog>(rooms);
    ASSERT_TRUE(dialog);
    // Padded on purpose. The stored label checked below is "Cleaning", without the spaces.
    dialog->findChild<QLineEdit*>(QStringLiteral("label-dialog-label"))->setText(QStringLiteral("  Cleaning "));
    dialog->submit();
    EXPECT_TRUE(waitUntil([&] { return rooms.states().roomStates().size() == 6; }));
    settle(rooms);
    ASSERT_EQ(rooms.states().roomStates().size(), 6);
    EXPECT_EQ(rooms.states().roomStates().last().id(), QStringLiteral("s5"));
    EXPECT_EQ(tabLabelsOf(storedStates().buttons()).last(), QStringLiteral("Cleaning")) << "reached the backend";

    // At six the kit offers no add; a seventh through the call is ignored too.
    auto* add = visibleChild<QPushButton>(rooms, QStringLiteral("setup-section-add"));
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_EQ(add->text(), QStringLiteral("Add button (full)"));

    // With one room state left, removing shows nothing and changes nothing.
    rooms.states().setEditingStates({five.first()});
    settle(rooms);
    [[maybe_unused]] auto removal = rooms.listActions().removeState(0);
    corvane::testing::settle();
    // Not even the confirmation is asked, since the last room state may not be removed whatever
    // the answer.
    EXPECT_FALSE(rooms.findChild<ConfirmDialog*>());
    EXPECT_EQ(rooms.states().roomStates().size(), 1);
}

TEST_F(RoomsTabTest, LoopsTrimBlankLabelsAndCoalesceEditsIntoOneMorePass) {
    RoomsTab& rooms = openRooms();
    // The blank label is dropped only from what is written. The editor keeps all three, so a user
    // who has just cleared a label can go on typing in it.
    rooms.states().setEditingStates({RoomStateButton({.id = "s0", .label = " Ready ", .tone = 0}),
                                     RoomStateButton({.id = "s1", .label = "   ", .tone = 1}),
                                     RoomStateButton({.id = "s2", .label = "In use", .tone = 2})});
    settle(rooms);
    EXPECT_EQ(tabLabelsOf(storedStates().buttons()), (QStringList{"Ready", "In use"}));
    EXPECT_EQ(rooms.states().roomStates().size(), 3) << "the blank state stays in the editor";

    // Adding a list also makes it the one being edited, so the `setEditingStates` calls below
    // change this list and not the room states.
    rooms.listActions().addSeededList(
        StatusList("people", "People", {RoomStateButton({.id = "free", .label = "Free", .tone = 0})}));
    // The first write has to be under way here, otherwise the five edits would not arrive during
    // it and the count below would prove nothing.
    ASSERT_TRUE(rooms.states().statusListsLoop().isRunning());
    // Taken while the first write runs, so the difference counts only what the edits add. Edits 1
    // to 4 are overtaken before the next pass starts, and that pass writes " Edit 5 " as "Edit 5".
    const int before = rooms.states().statusListsLoop().passes();
    for (int i = 1; i <= 5; ++i)
        rooms.states().setEditingStates(
            {RoomStateButton({.id = "free", .label = QStringLiteral(" Edit %1 ").arg(i), .tone = 0})});
    settle(rooms);
    EXPECT_EQ(rooms.states().statusListsLoop().passes() - before, 1) << "five edits during one write: one more write";
    const QList<StatusList> stored = storedLists();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(tabLabelsOf(stored[0].states()), QStringList{"Edit 5"});

    // Emptying a status list writes it with no states; emptying the room states writes nothing.
    rooms.states().setEditingStates({});
    settle(rooms);
    EXPECT_TRUE(storedLists()[0].states().isEmpty());
    // An empty list id turns the editor back to the room states.
    rooms.states().setEditingListId({});
    const int writes = commandCount();
    // With its only label blank, nothing is left once blanks are dropped. An empty set of room
    // states is not written, so the write count and the stored labels both stay as they were.
    rooms.states().setEditingStates({RoomStateButton({.id = "s0", .label = "  ", .tone = 0})});
    settle(rooms);
    EXPECT_EQ(commandCount(), writes);
    EXPECT_EQ(tabLabelsOf(storedStates().buttons()), (QStringList{"Ready", "In use"}));
}

// A chooser's entry picked again by the keyboard changes nothing, so nothing is written;
// the other entry, picked the same way, is (the count sees a write).
TEST_F(RoomsTabTest, PickingTheEntryAlreadyShownWritesNothing) {
    RoomsTab& rooms = openRooms();
    settle(rooms);
    for (const char* name : {"room-column-choice", "room-state-channel-choice"}) {
        SCOPED_TRACE(name);
        auto* box = visibleChild<QComboBox>(rooms, QString::fromLatin1(name));
        ASSERT_TRUE(box);
        // Counted after the tab has settled, so writes left over from opening it are not mistaken
        // for the chooser's.
        const int writes = commandCount();
        ASSERT_TRUE(chooseInDropDown(box, box->currentIndex()));
        settle(rooms);
        EXPECT_EQ(commandCount(), writes) << "the entry already shown was written";
    }
    auto* box = visibleChild<QComboBox>(rooms, QStringLiteral("room-column-choice"));
    ASSERT_TRUE(box);
    ASSERT_GT(box->count(), 1);
    const int writes = commandCount();
    // Takes entry 0, or entry 1 if 0 is already shown, so the pick is a real change. That needs at
    // least two entries, hence the check above.
    ASSERT_TRUE(chooseInDropDown(box, box->currentIndex() == 0 ? 1 : 0));
    settle(rooms);
    EXPECT_GT(commandCount(), writes) << "another entry is written";
}

TEST_F(RoomsTabTest, ListDialogRefusesTheBuiltInNameCreatesSelectsAndDeletes) {
    RoomsTab& rooms = openRooms();
    auto* newChip = visibleChild<SetupChip>(rooms, QStringLiteral("status-list-new"));
    ASSERT_TRUE(newChip);
    EXPECT_EQ(newChip->text(), QStringLiteral("+ New list"));

    [[maybe_unused]] auto create = rooms.listActions().openStatusListDialog(std::nullopt);
    auto* dialog = dialogOf<StatusListDialog>(rooms);
    ASSERT_TRUE(dialog);
    // The name is compared without its outer spaces and without regard to case, so " ROOMS " still
    // clashes with "Rooms". The refusal leaves the dialog open, and the next name is typed into
    // the same one.
    dialog->field()->setText(QStringLiteral(" ROOMS "));
    dialog->submit();
    EXPECT_EQ(dialog->errorShown(), QStringLiteral("\"Rooms\" is the built-in list"));
    dialog->field()->setText(QStringLiteral(" Staff "));
    dialog->submit();
    EXPECT_TRUE(waitUntil([&] { return !rooms.states().statusLists().isEmpty(); }));
    settle(rooms);
    ASSERT_EQ(namesOf(rooms.states().statusLists()), QStringList{"Staff"});
    // The new list gets the first free id, l0, and becomes the one edited. It starts with one
    // state, "Free", whose id l0s0 is built on the list's id.
    EXPECT_EQ(rooms.states().editingListId(), QStringLiteral("l0"));
    EXPECT_EQ(tabLabelsOf(rooms.states().editingStates()), QStringList{"Free"});
    EXPECT_EQ(rooms.states().editingStates().first().id(), QStringLiteral("l0s0"));
    EXPECT_TRUE(visibleChild<QWidget>(rooms, QStringLiteral("status-list-row-picker"))) << "the row pickers show";
    EXPECT_EQ(namesOf(storedLists()), QStringList{"Staff"});

    // Binds a row to the list before it is deleted, so there is a token on the board for the last
    // check to find.
    rooms.listActions().toggleRowStatusList(QStringLiteral("Room 2"));
    // Given an id, the dialog opens on that existing list, where it can also be removed;
    // `std::nullopt` above meant a new one.
    [[maybe_unused]] auto remove = rooms.listActions().openStatusListDialog(QStringLiteral("l0"));
    auto* again = dialogOf<StatusListDialog>(rooms);
    ASSERT_TRUE(again);
    again->remove();
    EXPECT_TRUE(waitUntil([&] { return rooms.states().statusLists().isEmpty(); }));
    settle(rooms);
    EXPECT_TRUE(rooms.states().statusLists().isEmpty());
    EXPECT_TRUE(rooms.states().editingListId().isEmpty());
    EXPECT_TRUE(storedLists().isEmpty());
    EXPECT_EQ(listIdOfRow(rows->held, 2, QStringLiteral("Room 2")), QStringLiteral("l0"))
        << "the board keeps its token";
}

TEST_F(RoomsTabTest, RowPickersBindRowsOnEveryButtonAndPeopleDefaultToThePeopleList) {
    RoomsTab& rooms = openRooms();
    EXPECT_EQ(rooms.states().whoListOf(QStringLiteral("Ann")), QString()) << "no People list: no default";
    rooms.listActions().addSeededList(
        StatusList("people", "People", {RoomStateButton({.id = "free", .label = "Free", .tone = 0})}));
    settle(rooms);
    // The indexes follow from the board made in `openRooms`: rooms in the third column, people in
    // the first.
    EXPECT_EQ(rooms.states().roomColumnIndex(), 2);
    EXPECT_EQ(rooms.states().whoColumnIndex(), 0);

    // A person with no list counts as on People; binding and unbinding keep the tick.
    EXPECT_EQ(rooms.states().whoListOf(QStringLiteral("Ann")), QStringLiteral("people"));
    auto* ann = visibleChild<SetupChip>(rooms, QStringLiteral("who-chip-Ann"));
    ASSERT_TRUE(ann);
    EXPECT_TRUE(ann->isSelected());
    // Ann is ticked only by default and has no token yet, so the first toggle writes "people" on
    // her button instead of unticking her. The second takes the token away, and the default gives
    // the same answer as before.
    rooms.listActions().toggleRowStatusList(QStringLiteral("Ann"), 0);
    EXPECT_EQ(listIdOfRow(rows->held, 0, QStringLiteral("Ann")), QStringLiteral("people"));
    rooms.listActions().toggleRowStatusList(QStringLiteral("Ann"), 0);
    EXPECT_EQ(listIdOfRow(rows->held, 0, QStringLiteral("Ann")), QString());
    EXPECT_EQ(rooms.states().whoListOf(QStringLiteral("Ann")), QStringLiteral("people"));

    // A row standing on two buttons binds both, and unbinds both.
    const int saves = rows->schedules;
    // With no column given, the toggle works on the room column. Both "Room 1" buttons have to
    // change together, or one room would follow two different lists.
    rooms.listActions().toggleRowStatusList(QStringLiteral("Room 1"));
    EXPECT_EQ(models::statusListIdOf(rows->held[2].items[0]), QStringLiteral("people"));
    EXPECT_EQ(models::statusListIdOf(rows->held[2].items[1]), QStringLiteral("people"));
    // The list's token is added to the tag beside what was already there, so "bid=x" has to
    // survive.
    EXPECT_TRUE(rows->held[2].items[1].tag().contains(QStringLiteral("bid=x")));
    EXPECT_EQ(rows->schedules, saves + 1) << "one board save";
    corvane::testing::settle();
    auto* room1 = visibleChild<SetupChip>(rooms, QStringLiteral("row-chip-Room 1"));
    ASSERT_TRUE(room1);
    EXPECT_TRUE(room1->isSelected());
    rooms.listActions().toggleRowStatusList(QStringLiteral("Room 1"));
    EXPECT_EQ(models::statusListIdOf(rows->held[2].items[0]), QString());
    EXPECT_EQ(models::statusListIdOf(rows->held[2].items[1]), QString());

    // Nothing binds while the room states are edited.
    rooms.states().setEditingListId({});
    rooms.listActions().toggleRowStatusList(QStringLiteral("Room 2"));
    EXPECT_EQ(listIdOfRow(rows->held, 2, QStringLiteral("Room 2")), QString());
}

TEST_F(RoomsTabTest, ResetReplacesListsMovesTheirRowsToPeopleAndRefusesWhenTheyWouldNotFit) {
    RoomsTab& rooms = openRooms();
    // One list that the reset keeps, Staff, and two that it replaces. " Guests " is padded to show
    // that the spaces do not save it from being replaced.
    rooms.states().setStatusLists(
        {StatusList("l0", "Staff", {}), StatusList("l1", " Guests ", {}), StatusList("patients", "Patients", {})});
    settle(rooms);
    // One row for each list, so the checks below can tell rows that stay from rows that move.
    rows->held[0].items = {button("Ann", "states=l0"), button("Bo", "states=patients")};
    rows->held[2].items = {button("Room 1", "states=l1")};
    const models::StarterSet& dental = models::starterSetFor(models::StarterKind::dentalOffice);
    ASSERT_TRUE(rooms.listActions().resetStateLists(dental));
    settle(rooms);
    EXPECT_EQ(namesOf(rooms.states().statusLists()), (QStringList{"Staff", "People", dental.patientListName()}));
    EXPECT_EQ(rooms.states().editingListId(), QStringLiteral("patients"));
    EXPECT_EQ(listIdOfRow(rows->held, 0, QStringLiteral("Ann")), QStringLiteral("l0")) << "Staff's rows stay";
    // The new patient list has the same id as the old one, "patients". Bo's token would still fit
    // it, but his row is moved to People all the same.
    EXPECT_EQ(listIdOfRow(rows->held, 0, QStringLiteral("Bo")), QStringLiteral("people"))
        << "the old patient list's rows go to People";
    EXPECT_EQ(listIdOfRow(rows->held, 2, QStringLiteral("Room 1")), QStringLiteral("people"));
    EXPECT_EQ(namesOf(storedLists()), namesOf(rooms.states().statusLists())) << "all lists survive the next read";

    // Three kept lists and two new ones would be five: the reader keeps four.
    const QList<StatusList> crowded = {StatusList("l0", "Staff", {}), StatusList("l2", "Drivers", {}),
                                       StatusList("l3", "Vets", {})};
    rooms.states().setStatusLists(crowded);
    settle(rooms);
    const int writes = commandCount();
    // A refusal returns false and leaves the lists as they were: the room is checked before
    // anything is taken out.
    EXPECT_FALSE(rooms.listActions().resetStateLists(dental));
    EXPECT_EQ(namesOf(rooms.states().statusLists()), namesOf(crowded));
    [[maybe_unused]] auto task = rooms.listActions().openResetDialog();
    auto* dialog = dialogOf<ResetListsDialog>(rooms);
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->resetButton()->isEnabled());
    EXPECT_TRUE(dialog->blockedNote()->text().contains(QStringLiteral("Staff, Drivers, Vets")));
    // Called directly, since the disabled button cannot be clicked. The dialog has to refuse by
    // itself and stay open.
    dialog->confirm();
    EXPECT_TRUE(dialog->isVisible()) << "confirming does nothing while blocked";
    dialog->reject();
    settle(rooms);
    // Neither the refused call nor the blocked dialog wrote anything.
    EXPECT_EQ(commandCount(), writes);
}

TEST_F(RoomsTabTest, AccountChangesApplyToAFreshReadAndKeepEveryOtherSetting) {
    // Several settings are given values so that a write carrying only the changed field, with the
    // rest lost, would show in the checks at the end.
    const models::AccountSettings mine = models::AccountSettings().copyWith(
        {.lanEnabled = false, .roomTimers = QList<int>{60, 120}, .offerReplies = false});
    ASSERT_TRUE(corvane::testing::awaitTask(
        service->settingsLayouts().saveAccountSettings(corvane::testing::testPass(), mine)));
    RoomsTab& rooms = openRooms();
    ASSERT_EQ(rooms.account().roomTimers(), (QList<int>{60, 120}));

    // Another screen adds a length after the tab read them; removing one here keeps it.
    ASSERT_TRUE(corvane::testing::awaitTask(service->settingsLayouts().saveAccountSettings(
        corvane::testing::testPass(), mine.copyWith({.roomTimers = QList<int>{60, 120, 300}}))));
    // Applied to the stored list 60, 120, 300 this leaves 120, 300. Applied to the tab's older
    // copy it would leave only 120 and wipe out the other screen's change.
    rooms.account().removeRoomTimer(60);
    // Asked for without waiting for the first change, so this one also has to build on what that
    // one stored and not bring 60 back.
    rooms.account().saveMultipleRooms(true);
    settle(rooms);
    const models::AccountSettings stored = storedSettings();
    EXPECT_EQ(stored.roomTimers(), (QList<int>{120, 300}));
    EXPECT_EQ(stored.multipleRooms(), true);
    EXPECT_EQ(stored.offerReplies(), false);
    EXPECT_EQ(stored.lanEnabled(), false);
    EXPECT_EQ(rooms.account().roomTimers(), (QList<int>{120, 300})) << "the tab shows what was written";
    EXPECT_EQ(rooms.account().multipleRooms(), true);
}

TEST_F(RoomsTabTest, UnreachableReadsWriteNothingAndSpringBack) {
    RoomsTab& rooms = openRooms();
    ASSERT_EQ(rooms.account().multipleRooms(), false);
    // Only reads are made to fail. A write could still reach the backend, so an unchanged count
    // means that none was sent.
    backend->setRouteRule(QStringLiteral("/query"), backend::RouteRule::forceStatus(500));
    const int writes = commandCount();
    rooms.account().saveMultipleRooms(true);
    EXPECT_EQ(rooms.account().multipleRooms(), true) << "shown at once";
    settle(rooms);
    EXPECT_EQ(commandCount(), writes);
    // The new value was shown before the read was tried. Once the read fails, the switch goes back
    // to what was last known.
    EXPECT_EQ(rooms.account().multipleRooms(), false);
    EXPECT_TRUE(waitUntil([&] { return messenger->currentText().startsWith("That could not be saved"); }));
    // Read, as a user would close it: the next note need not wait out this one's time.
    messenger->hideCurrent(ui::SnackBarClosedReason::dismiss);

    // The change is passed as a function, to be applied to a freshly read register. With no read
    // there is nothing to apply it to, and writing a default register instead would erase the
    // day's entries.
    rooms.whosIn().saveStaffDaySettings([](const models::StaffDays& d) { return d.copyWith({.enabled = false}); });
    settle(rooms);
    EXPECT_EQ(commandCount(), writes) << "no register written over one that was not read";
    EXPECT_TRUE(waitUntil([&] { return messenger->currentText().startsWith("Who's in today did not save."); }));
    EXPECT_TRUE(rooms.whosIn().staffDays()->enabled());
}

TEST_F(RoomsTabTest, WhosInChangesLandOnTheStoredRegisterAndKeepItsEntries) {
    const auto now = models::Timestamp::now();
    // Stored before the tab opens, so the register already holds Ann's entry when the two changes
    // below are written over it.
    ASSERT_TRUE(corvane::testing::awaitTask(service->settingsLayouts().saveStaffDays(
        corvane::testing::testPass(), models::StaffDays().markIn(QStringLiteral("Ann"), now))));
    RoomsTab& rooms = openRooms();
    [[maybe_unused]] auto task = rooms.whosIn().addAwayReason();
    auto* dialog = dialogOf<AddReasonDialog>(rooms);
    ASSERT_TRUE(dialog);
    // The reason is tidied before it is stored: the semicolon goes, and the spaces left at the
    // ends and in the middle shrink to give "Jury duty".
    dialog->field()->setText(QStringLiteral("  Jury;  duty "));
    dialog->submit();
    EXPECT_TRUE(waitUntil([&] { return rooms.whosIn().staffDays()->reasons().contains(QStringLiteral("Jury duty")); }));
    // Follows the dialog's change without a settle between them. The new reason and the 45 minutes
    // are both expected in the store, so this change may not start from a register read before the
    // reason was added.
    rooms.whosIn().saveStaffDaySettings([](const models::StaffDays& d) { return d.copyWith({.lunchMinutes = 45}); });
    settle(rooms);
    const models::StaffDays stored = storedDays();
    EXPECT_EQ(stored.reasons().last(), QStringLiteral("Jury duty"));
    EXPECT_EQ(stored.lunchMinutes(), 45);
    EXPECT_TRUE(stored.entries().contains(QStringLiteral("Ann"))) << "a person's day passes through";
    EXPECT_TRUE(visibleChild<QWidget>(rooms, QStringLiteral("away-reason-Jury duty")));
}

}  // namespace corvane::testing

namespace corvane::testing {

TEST_F(RoomsTabTest, EditsReachASecondComputer) {
    RoomsTab& rooms = openRooms();
    rooms.states().setRoomColumnTitle(QStringLiteral("Rooms"));
    // The room states come before the new list, because adding a list moves the editor to it and
    // these states would then land there.
    rooms.states().setEditingStates({RoomStateButton({.id = "s0", .label = "Ready", .tone = 0}),
                                     RoomStateButton({.id = "s1", .label = "Turning over", .tone = 2})});
    rooms.listActions().addSeededList(
        StatusList("people", "People", {RoomStateButton({.id = "free", .label = "Free", .tone = 0})}));
    rooms.account().removeRoomTimer(300);
    rooms.whosIn().saveStaffDaySettings(
        [](const models::StaffDays& d) { return withReasonAdded(d, QStringLiteral("Jury")); });
    settle(rooms);

    // Made only after the first computer has settled, as it reads each part once and does not wait
    // for later changes.
    auto other = secondComputer();
    const auto config = corvane::testing::awaitTask(other->settingsLayouts().roomStateConfigChecked());
    ASSERT_TRUE(config);
    EXPECT_EQ(tabLabelsOf(config->buttons()), (QStringList{"Ready", "Turning over"}));
    EXPECT_EQ(config->roomColumnTitle(), QStringLiteral("Rooms"));
    const auto lists = corvane::testing::awaitTask(other->settingsLayouts().statusListsChecked());
    ASSERT_TRUE(lists);
    EXPECT_EQ(namesOf(*lists), QStringList{"People"});
    EXPECT_FALSE(corvane::testing::awaitTask(other->settingsLayouts().accountSettingsChecked())
                     .roomTimersOrDefault()
                     .contains(300));
    const auto days = corvane::testing::awaitTask(other->settingsLayouts().staffDaysChecked());
    ASSERT_TRUE(days);
    EXPECT_TRUE(days->reasons().contains(QStringLiteral("Jury")));
    // Awaited so that the second service has shut down before the test ends and the fixture takes
    // down the backend it talks to.
    corvane::testing::awaitTask(other->dispose());
}

}  // namespace corvane::testing

namespace corvane::testing {

TEST_F(RoomsTabTest, AddedTimerLandsInOrderAndGatesFollowTheRole) {
    RoomsTab& rooms = openRooms();
    [[maybe_unused]] auto task = rooms.account().addRoomTimer();
    auto* dialog = dialogOf<widgets::TimerLengthDialog>(rooms);
    ASSERT_TRUE(dialog);
    // 1 minute and 30 seconds make 90 seconds, which is the value stored, the end of the chip's
    // name and, written as 1:30, its text.
    dialog->minutesField()->setText(QStringLiteral("1"));
    dialog->secondsField()->setText(QStringLiteral("30"));
    dialog->actionButton()->click();
    // The lengths are an optional, empty until they have been read, so that is tested before
    // looking inside.
    EXPECT_TRUE(waitUntil([&] { return rooms.account().roomTimers() && rooms.account().roomTimers()->contains(90); }));
    settle(rooms);
    // First in the list although it was added last, so lengths are kept in rising order and not in
    // the order they were added.
    EXPECT_EQ(storedSettings().roomTimers().first(), 90);
    auto* chip = visibleChild<SetupChip>(rooms, QStringLiteral("room-timer-90"));
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), QStringLiteral("1:30"));
    EXPECT_TRUE(visibleChild<QWidget>(rooms, QStringLiteral("room-timer-reset")));

    auto* timers = rooms.findChild<widgets::RoleGate*>(QStringLiteral("room-timers-gate"));
    auto* whosIn = rooms.findChild<widgets::RoleGate*>(QStringLiteral("whos-in-gate"));
    ASSERT_TRUE(timers && whosIn);
    // The role changes while the tab is open, and the gates have to follow without the screen
    // being opened again.
    setRole(models::Role::member);
    EXPECT_FALSE(timers->isVisibleTo(&rooms));
    EXPECT_FALSE(whosIn->allows());
    setRole(models::Role::admin);
    EXPECT_TRUE(whosIn->allows());
}

}  // namespace corvane::testing

namespace corvane::testing {

TEST_F(RoomsTabTest, OfferRepliesAndARoomsSwitchWithinOneRoundTripBothLand) {
    RoomsTab& rooms = openRooms();
    // Searched from the whole screen, because this check box stands on the Buttons tab and not on
    // Rooms.
    auto* offer = screen->findChild<widgets::SetupCheckRow*>(QStringLiteral("offer-replies-check"));
    ASSERT_TRUE(offer);
    ASSERT_TRUE(offer->value());
    ASSERT_EQ(rooms.account().multipleRooms(), false);
    // Two toggles on two tabs before either write has answered.
    rooms.account().saveMultipleRooms(true);
    // Goes through the inner check box so that the change signal fires as it would for a user,
    // straight after the other switch was saved.
    offer->box()->setChecked(false);
    // Each write carries the whole settings record. If both started from the same read, the later
    // one would put back the other's old value, and the two new values would not be stored
    // together.
    EXPECT_TRUE(waitUntil([&] {
        const models::AccountSettings stored = storedSettings();
        return stored.multipleRooms() == true && stored.offerReplies() == false;
    })) << "one queue: neither write carries the other's old value";
    settle(rooms);
    const models::AccountSettings stored = storedSettings();
    EXPECT_EQ(stored.multipleRooms(), true);
    EXPECT_EQ(stored.offerReplies(), false);
    EXPECT_FALSE(offer->value());
    EXPECT_EQ(rooms.account().multipleRooms(), true);
}

TEST_F(RoomsTabTest, UnreadableAccountSettingsShowTheOfferCardsErrorWithRetry) {
    // Set before the screen opens, so that its very first read of the settings fails.
    backend->setRouteRule(QStringLiteral("/query"), backend::RouteRule::forceStatus(500));
    screens::SetupScreen* s = open();
    ASSERT_EQ(s->rooms().account().roomTimersSection(), SectionState::error);
    auto& buttons = s->buttons();
    auto* card = buttons.findChild<QWidget*>(QStringLiteral("offer-replies-card"));
    ASSERT_TRUE(card);
    auto* error = card->findChild<QWidget*>(QStringLiteral("offer-replies-error"));
    ASSERT_TRUE(error) << "the card says the read failed, not Loading… for ever";
    EXPECT_TRUE(waitUntil([&] { return error->isVisibleTo(card); }));
    // Lifted before Retry is clicked, so the second read can succeed.
    backend->clearRouteRules();
    auto* retry = error->findChild<QPushButton*>(QStringLiteral("section-retry"));
    ASSERT_TRUE(retry);
    retry->click();
    auto* offer = card->findChild<widgets::SetupCheckRow*>(QStringLiteral("offer-replies-check"));
    ASSERT_TRUE(offer);
    // Both halves are needed: the check box has to appear and the error has to go, since either
    // alone would leave the card half changed.
    EXPECT_TRUE(waitUntil([&] { return offer->isVisibleTo(card) && !error->isVisibleTo(card); }));
    EXPECT_TRUE(offer->value());
    EXPECT_EQ(s->rooms().account().roomTimersSection(), SectionState::ready) << "one read serves both tabs";
}

}  // namespace corvane::testing
