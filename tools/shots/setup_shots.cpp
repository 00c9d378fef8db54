// The setup screen for an owner and a member over the sample office of an
// in-process local backend, its dialogs, the button editor's four kinds and
// the editable list kit's states.

#include "backend/local_backend.h"
#include "models/layout/layout_item.h"
#include "models/rooms/room_state_defaults.h"
#include "platform/preferences/memory_preference_store.h"
#include "platform/unawaited_task.h"
#include "screens/arrange/arrange_buttons_screen.h"
#include "screens/setup/help/setup_help_box.h"
#include "screens/setup/rooms/account_sections.h"
#include "screens/setup/rooms/add_reason_dialog.h"
#include "screens/setup/rooms/reset_lists_dialog.h"
#include "screens/setup/rooms/room_states_section.h"
#include "screens/setup/rooms/rooms_tab.h"
#include "screens/setup/rooms/status_list_actions.h"
#include "screens/setup/rooms/status_list_dialog.h"
#include "screens/setup/rooms/whos_in_section.h"
#include "screens/setup/setup_screen.h"
#include "screens/setup/shell/editable_section.h"
#include "screens/setup/shell/label_dialog.h"
#include "screens/setup/shell/setup_chip.h"
#include "screens/setup/shell/setup_context.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "screens/setup/shell/setup_frame.h"
#include "screens/setup/start/demo_dialog.h"
#include "screens/setup/start/starter_copy.h"
#include "screens/setup/this_screen/layout_card.h"
#include "screens/setup/this_screen/this_screen_tab.h"
#include "services/auth/account_service.h"
#include "services/page/page_service.h"
#include "shot_list.h"
#include "ui/theme/app_theme_scope.h"
#include "widgets/setup/first_run_dialog.h"
#include "widgets/setup/setup_cards.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDialog>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

namespace corvane::shots {
namespace {

using namespace std::chrono_literals;
using screens::setup::EditableSection;
using screens::setup::EditableSectionSpec;
using screens::setup::EditSet;
using screens::setup::SectionState;

// Has to match the account in the sample office seed, since the access token is issued for this
// id.
const QString kAccount = QStringLiteral("6513270e-269e-4d37-b2a7-4de452e6b438");

// The sample office on 127.0.0.1, owned by the stage.
class SampleOffice final : public QObject {
public:
    // Loads the seed and, only if that worked, starts the backend. Either failure leaves started
    // false, and setupScreen then falls back to an address with no backend behind it.
    explicit SampleOffice(QObject* parent) : QObject(parent) {
        backend::BackendSettings settings;
        backend = std::make_unique<backend::LocalBackend>(settings);
        QString error;
        started =
            backend->loadSeedFile(QStringLiteral(CORVANE_SOURCE_DIR "/testing/backend/sample-office.json"), &error) &&
            backend->start(&error);
    }
    std::unique_ptr<backend::LocalBackend> backend;
    bool started = false;
};

// Builds the whole setup screen on the stage for one role. The screen is not returned, so helpers
// that need it look it up among the stage's children. The adjust function may replace any of the
// screen's deps before the screen takes them.
void setupScreen(ShotStage& stage, models::Role role, bool reachable,
                 std::function<void(screens::SetupScreenDeps&)> adjust = {}) {
    auto* office = new SampleOffice(&stage);
    auto* prefs = new platform::MemoryPreferenceStore(&stage);
    auto* account = new services::AccountCurrent(&stage);
    // The role set here is what tells an owner's shot from a member's. The token further down is
    // issued for the owner's address in both cases.
    account->set(models::AccountMe(kAccount, QStringLiteral("owner@sample-office.test"), std::nullopt, role));
    services::PageServiceEnvironment env;
    // When reachable is false, the service gets a port 9 address even though the office is
    // running, which is how setup-owner-unreachable comes about.
    env.apiBase =
        QUrl(reachable && office->started ? office->backend->baseUrl() : QStringLiteral("http://127.0.0.1:9"));
    auto* service = new services::SignalRPageService(std::make_unique<services::DeliveryCoordinator>(),
                                                     std::make_unique<services::Session>(), *prefs, env, &stage);
    service->session().applyAccountChannelIds(QStringLiteral("36f675cc-81e7-4ef5-a8e2-5d940ed90475"),
                                              QStringLiteral("8d116ece-1738-47d9-bd9c-172411e20b8f"),
                                              QStringLiteral("6b0d549b-6f03-475a-9600-a35a099950d8"));
    service->session().accountId = kAccount;
    // Depends on the office alone and not on reachable: the unreachable state still has a
    // signed-in session and only its address is wrong.
    if (office->started)
        service->adoptPreparedSession(
            office->backend->issueAccessToken(QStringLiteral("owner@sample-office.test"), kAccount),
            QStringLiteral("dev-1"), QStringLiteral("Front PC"));
    screens::SetupScreenDeps deps;
    deps.prefs = prefs;
    deps.account = account;
    deps.messenger = stage.messenger();
    deps.demoTools = [] { return false; };
    // Runs after the defaults above, so that it can override them as demoCard does with demoTools,
    // and before the deps are moved into the screen.
    if (adjust) adjust(deps);
    auto* screen = new screens::SetupScreen(*service, std::move(deps));
    stage.fill(screen);
    // The condition is never true, so this is a plain pause of the full limit. It gives the tabs
    // time to load, or to fail to load, while events keep running.
    stage.waitUntil([] { return false; }, 1500);
}

// The tab is named by the key goToTabNamed takes, such as "buttons", "rooms", "start" or
// "thisScreen".
void setupTab(ShotStage& stage, models::Role role, const char* tab) {
    setupScreen(stage, role, true);
    // The search goes through all levels of the stage's children, so it finds the screen wherever
    // fill has placed it.
    if (auto* screen = stage.findChild<screens::SetupScreen*>()) screen->goToTabNamed(QString::fromLatin1(tab));
    stage.settle(100);
}

// The Rooms & staff tab for an owner after `act`, scrolled to the widget named `showing`.
void roomsTab(ShotStage& stage, const std::function<void(screens::setup::RoomsTab&)>& act,
              const QString& showing = {}) {
    // The tab has to be open before act runs, because act works on the live Rooms tab.
    setupTab(stage, models::Role::owner, "rooms");
    auto* screen = stage.findChild<screens::SetupScreen*>();
    if (!screen) return;
    if (act) act(screen->rooms());
    // A longer pause than elsewhere, so that whatever act has changed is laid out before the
    // target's position is used for scrolling.
    stage.settle(600);
    // With no name given, or a name that matches nothing, the tab stays at its current scroll
    // position.
    if (QWidget* target = showing.isEmpty() ? nullptr : screen->rooms().findChild<QWidget*>(showing))
        screen->frame().listFor(screens::setup::SetupTab::rooms)->ensureWidgetVisible(target, 0, 0);
    stage.settle(100);
}

// Pads the default states to six for the state that shows a full list. Defaults that already
// number six or more come back unchanged.
QList<models::RoomStateButton> sixStates() {
    QList<models::RoomStateButton> states = models::defaultRoomStatesFor(models::ThemePack::classicDim);
    // The list built so far is passed in with each new id, so an id can be picked that is not in
    // it yet. The tone is the list's size before the append: a list of four would gain two entries
    // with tones 4 and 5, each with a ten-minute countdown.
    while (states.size() < 6)
        states << models::RoomStateButton({.id = models::newRoomStateId(states, {}),
                                           .label = QStringLiteral("Cleaning"),
                                           .tone = int(states.size()),
                                           .countdown = std::chrono::seconds(600)});
    return states;
}

// The This device only tab scrolled to the card with that name.
void deviceTab(ShotStage& stage, const QString& card, bool touch = false) {
    // The inner function stays in the screen's deps after this call has returned, so touch is
    // captured by value at both levels.
    setupScreen(stage, models::Role::owner, true,
                [touch](screens::SetupScreenDeps& deps) { deps.touchLook = [touch] { return touch; }; });
    auto* screen = stage.findChild<screens::SetupScreen*>();
    if (!screen) return;
    screen->goToTabNamed(QStringLiteral("thisScreen"));
    stage.settle(100);
    // An empty card name leaves the tab at its top.
    if (card.isEmpty()) return;
    auto* target = screen->findChild<QWidget*>(card);
    // Climbs from the card to the nearest scroll area around it. A card that was not found makes
    // the loop end at once, and the tab stays where it is.
    for (QWidget* w = target; w; w = w->parentWidget())
        if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
            // Puts the top of the card 8 pixels below the top edge of the view: a card at 300 in
            // the scrolled content gives a value of 292. The scroll bar clamps the value, so a
            // card at the very top or near the end still gives a valid position.
            scroll->verticalScrollBar()->setValue(target->mapTo(scroll->widget(), QPoint(0, 0)).y() - 8);
            break;
        }
    stage.settle(100);
}

// Every checkbox row shown set to `on` (written nowhere), so each is seen in both states.
void setEveryCheck(ShotStage& stage, bool on) {
    // The rows must already exist, so callers open their tab first and call this last. Rows that
    // are scrolled out of view are changed as well.
    for (auto* row : stage.findChildren<widgets::SetupCheckRow*>()) row->setValue(on);
    stage.settle(100);
}

// Labels count from 1 while sort orders count from 0: a count of 3 with the prefix "Doctor " gives
// "Doctor 1" to "Doctor 3" in orders 0 to 2. Callers put the space into the prefix.
models::LayoutItemSet sampleSet(const QString& name, int count, const QString& prefix) {
    QList<models::LayoutItem> items;
    for (int i = 0; i < count; ++i) items << models::LayoutItem(prefix + QString::number(i + 1), i);
    return models::LayoutItemSet(name, 1, QStringLiteral("white"), QStringLiteral("black"), QString(), items);
}

// Stands in for the loader of the shared buttons panel. It awaits nothing, so the result is ready
// as soon as it is called.
QCoro::Task<QList<services::BucketButton>> sampleBucket() {
    services::BucketButton a;
    a.item =
        models::LayoutItem(QStringLiteral("Dr. Patel"), 0, QStringLiteral("none"), QStringLiteral("bid=k3j9x0aa;"));
    a.purpose = models::ButtonPurpose::who;
    a.channels = {QStringLiteral("Hygiene")};
    services::BucketButton b;
    b.item = models::LayoutItem(QStringLiteral("X-ray ready"), 0);
    b.purpose = models::ButtonPurpose::what;
    // Column 1 is the What column in the board arrangeScreen builds, which agrees with this
    // button's purpose. The first button keeps the default column.
    b.setIndex = 1;
    b.channels = {QStringLiteral("Hygiene"), QStringLiteral("Front desk")};
    co_return QList<services::BucketButton>{a, b};
}

// The arrange screen over a three-column board under a four-column preset.
screens::ArrangeButtonsScreen* arrangeScreen(ShotStage& stage, bool panel) {
    screens::ArrangeButtonsSpec spec;
    spec.channelName = QStringLiteral("Main");
    spec.itemSets = {sampleSet(QStringLiteral("Who"), 3, QStringLiteral("Doctor ")),
                     sampleSet(QStringLiteral("What"), 4, QStringLiteral("Task ")),
                     sampleSet(QStringLiteral("Where"), 5, QStringLiteral("Room "))};
    // Worked out from the sets just assigned, so it has to come after them.
    spec.purposes = models::LayoutPurposes::of(spec.itemSets, std::nullopt, false);
    // One more than the three sets above, which leaves the board with a column that has no buttons
    // of its own.
    spec.minColumns = 4;
    // Accepts a changed arrangement and drops it, so nothing a shot does on this screen is stored.
    spec.onChanged = [](std::optional<models::ButtonArrangement>) -> QCoro::Task<void> { co_return; };
    // The panel's three callbacks are set together or not at all. Leaving them unset gives the
    // plain arrange screen.
    if (panel) {
        spec.loadBucket = [] { return sampleBucket(); };
        // Both edits finish at once without doing anything: adding hands back no item and removing
        // answers false.
        spec.addShared = [](services::BucketButton) -> QCoro::Task<std::optional<models::LayoutItem>> {
            co_return std::nullopt;
        };
        spec.removeFromChannel = [](models::LayoutItem) -> QCoro::Task<bool> { co_return false; };
    }
    // The spec is moved into the screen and must not be read after this line.
    auto* screen = new screens::ArrangeButtonsScreen(std::move(spec));
    stage.fill(screen);
    stage.settle(100);
    return screen;
}

// Changing the window flags hides a widget, so they are set before the dialog is handed to the
// stage to be centred.
void inPlace(ShotStage& stage, QDialog* dialog) {
    dialog->setWindowFlags(Qt::Widget);
    dialog->setAutoFillBackground(true);
    stage.centre(dialog);
}

// The common starting point of the list-kit states. It has working callbacks for add, delete,
// edit, reorder and retry, and each state then changes only the fields it is about.
EditableSectionSpec listSpec(ShotStage& stage, SectionState state, QList<models::LayoutItem> items) {
    // The theme is looked up from the stage, so the list's colours follow whichever theme the
    // stage is showing.
    const auto theme = ui::AppThemeLookup::of(&stage);
    EditableSectionSpec spec;
    spec.accent = theme.status().accent;
    spec.borderColour = theme.surfaces().panelBorder;
    spec.gradientTop = theme.surfaces().panelTop;
    spec.gradientBottom = theme.surfaces().panelBottom;
    spec.title = QStringLiteral("Who");
    spec.emptyText = QStringLiteral("No buttons yet. Add the people who get paged.");
    spec.errorText = QStringLiteral("Could not load these buttons. Check your connection.");
    spec.items = std::move(items);
    spec.state = state;
    // These do nothing, but they are set on purpose: a callback that is present differs from one
    // that is null, which is what list-kit-full relies on when it clears onAdd.
    spec.onAdd = [] {};
    spec.onDelete = [](int) {};
    spec.onEdit = [](int) {};
    spec.onReorder = [](int, int) {};
    spec.onRetry = [] {};
    return spec;
}

// Covers the unusual rows as well as the plain ones: the second has an empty label and the third
// is tagged as hidden. Sort orders run from 0 to 3 without gaps.
QList<models::LayoutItem> people() {
    return {models::LayoutItem(QStringLiteral("Dr. Lee"), 0), models::LayoutItem(QString(), 1),
            models::LayoutItem(QStringLiteral("Hygienist"), 2, QStringLiteral("none"), QStringLiteral("hidden;")),
            models::LayoutItem(QStringLiteral("Front desk"), 3)};
}

// Takes the spec by value because the section is given it to keep.
void list(ShotStage& stage, EditableSectionSpec spec) { stage.centre(new EditableSection(std::move(spec)), 480); }

// The first-run dialog at a step, walked there through its own buttons.
void firstRun(ShotStage& stage, const std::vector<const char*>& keys, bool drafted = false) {
    // Opens on a draft made from empty input, so the dialog starts from no earlier answers.
    auto* dialog = new widgets::FirstRunDialog(models::SoundPack::classic, &stage, widgets::draftWith({}));
    // Hands over a ready-made starter set in place of the clicks, which is why first-run-draft
    // passes no keys.
    if (drafted) dialog->takeDraft(models::starterSetFor(models::StarterKind::medSpa));
    // The keys are button object names, clicked in order. An empty list leaves the dialog at the
    // step it opens on.
    for (const char* key : keys) {
        // Lets the work queued by the previous click finish, so the search below sees the step
        // that click led to.
        QCoreApplication::processEvents();
        for (auto* button : dialog->findChildren<QAbstractButton*>(QString::fromLatin1(key)))
            if (!button->isHidden()) button->click();
    }
    inPlace(stage, dialog);
}

// Shows the confirmation for adding a starter set or for replacing the buttons with one. Title,
// body and button text all follow the mode, and no board is touched.
void starterConfirm(ShotStage& stage, models::StarterMode mode) {
    const models::StarterSet& set = models::starterSetFor(models::StarterKind::dentalOffice);
    // The numbers are made up for the shot and not worked out from a real merge: nine buttons
    // added in both modes and, when replacing, two named buttons removed.
    models::StarterMerge merge;
    merge.added = 9;
    if (mode == models::StarterMode::replace) merge.removed = {QStringLiteral("Dr. Lee"), QStringLiteral("Room 1")};
    const bool add = mode == models::StarterMode::add;
    inPlace(stage, new screens::setup::ConfirmDialog(
                       add ? QStringLiteral("Add the Dental office buttons?")
                           : QStringLiteral("Replace your buttons with Dental office?"),
                       screens::setup::starterConfirmCopy(
                           set, merge, mode, {QStringLiteral("Front Desk")},
                           add ? std::nullopt : std::optional(models::ThemePack::classicDaylight)),
                       add ? QStringLiteral("Add buttons") : QStringLiteral("Replace buttons"), &stage));
}

// The Get started tab scrolled to the sample offices.
void demoCard(ShotStage& stage) {
    // The same screen as the other owner states, except that demoTools now answers true where
    // setupScreen's default answers false.
    setupScreen(stage, models::Role::owner, true,
                [](screens::SetupScreenDeps& deps) { deps.demoTools = [] { return true; }; });
    auto* screen = stage.findChild<screens::SetupScreen*>();
    if (!screen) return;
    screen->goToTabNamed(QStringLiteral("start"));
    stage.settle(100);
    // Without the card, the tab is still shown, just not scrolled.
    if (QWidget* card = screen->findChild<QWidget*>(QStringLiteral("setup-demo-card")))
        screen->frame().listFor(screens::setup::SetupTab::start)->ensureWidgetVisible(card, 0, 0);
    stage.settle(100);
}

// The sample-office dialog with the chip of that key chosen.
void demoDialog(ShotStage& stage, models::StarterKind industry, const QString& chip = {}) {
    // The dialog opens for the given kind of office with its own first choice. Naming a chip then
    // clicks it, as a user would.
    auto* dialog = new screens::setup::DemoDialog(industry, &stage);
    // Chips are found by object name with a prefix, so the key "frontDesk" looks for
    // "demo-role-frontDesk". A key that matches no chip leaves the first choice in place.
    if (!chip.isEmpty())
        if (auto* found = dialog->findChild<screens::setup::SetupChip*>(QStringLiteral("demo-role-") + chip))
            found->click();
    inPlace(stage, dialog);
}

// Shows the help box after one question, with the given result in place of a real answer. The same
// path serves a success and a failure.
void helpBox(ShotStage& stage, services::AssistResult<services::HelpAnswer> result) {
    screens::setup::SetupHelpDeps deps;
    // The result is copied into the callback, which the box keeps after this function has
    // returned.
    deps.ask = [result](QString) -> QCoro::Task<services::AssistResult<services::HelpAnswer>> { co_return result; };
    auto* box = new screens::setup::SetupHelpBox(std::move(deps));
    // The question goes in before ask is called, so that the box has something to ask.
    box->question()->setText(QStringLiteral("how do I make one screen silent?"));
    // Blocks until the ask has finished, so the box already shows its answer or its failure when
    // it is placed on the stage.
    QCoro::waitFor(box->ask());
    stage.centre(box, 640);
}

// A complete answer: steps, a tab to open and a guide to read. The tab uses the same key that
// goToTabNamed takes in deviceTab.
services::HelpAnswer mutedAnswer() {
    services::HelpAnswer answer;
    answer.answered = true;
    answer.steps = {QStringLiteral("Open Setup on the screen that should be silent."),
                    QStringLiteral("Choose This device only."), QStringLiteral("Turn on Mute alert sounds.")};
    answer.tab = QStringLiteral("thisScreen");
    answer.url = QStringLiteral("https://corvane.app/guides/silent-screen");
    answer.title = QStringLiteral("A silent screen");
    return answer;
}

// The states are independent of each other: each builds its own screen or dialog on the stage it
// is given, so they can be reordered or run alone. Names identify the shots and should stay
// unique.
const std::vector<ShotState> kShots = {
    {"setup-owner", [](ShotStage& s) { setupTab(s, models::Role::owner, "buttons"); }},
    {"setup-owner-rooms", [](ShotStage& s) { setupTab(s, models::Role::owner, "rooms"); }},
    {"setup-rooms-full-states",
     [](ShotStage& s) { roomsTab(s, [](auto& r) { r.states().setEditingStates(sixStates()); }); }},
    {"setup-rooms-list-pickers",
     [](ShotStage& s) {
         roomsTab(
             s,
             [](auto& r) {
                 // The list has to be added before the scroll, because the row picker that is
                 // scrolled to belongs to the rooms tab's list rows.
                 r.listActions().addSeededList(
                     models::StatusList(QStringLiteral("people"), QStringLiteral("People"),
                                        models::defaultPeopleStatesFor(models::ThemePack::classicDim)));
             },
             QStringLiteral("status-list-row-picker"));
     }},
    {"setup-rooms-timers-switches", [](ShotStage& s) { roomsTab(s, {}, QStringLiteral("multiple-rooms-card")); }},
    {"setup-rooms-whos-in", [](ShotStage& s) { roomsTab(s, {}, QStringLiteral("away-reason-add")); }},
    {"setup-rooms-timers-switches-ticked",
     [](ShotStage& s) {
         roomsTab(s, {}, QStringLiteral("multiple-rooms-card"));
         // The rows are ticked after the tab has loaded and scrolled, so this shot frames the same
         // part of the tab as setup-rooms-timers-switches.
         setEveryCheck(s, true);
     }},
    {"setup-rooms-whos-in-unticked",
     [](ShotStage& s) {
         roomsTab(s, {}, QStringLiteral("away-reason-add"));
         // The counterpart of setup-rooms-whos-in with the check rows cleared, in the same scroll
         // position.
         setEveryCheck(s, false);
     }},
    {"setup-rooms-dimmed",
     [](ShotStage& s) {
         // Capturing the stage by reference is fine here, because roomsTab calls this function
         // before it returns.
         roomsTab(s, [&s](auto&) {
             auto* screen = s.findChild<screens::SetupScreen*>();
             // The context hands out the account as const, so the cast is needed to change the
             // role. The screen was built for an owner and becomes a member's while it is open,
             // which is what dims the controls.
             const_cast<services::AccountCurrent*>(screen->context().account())
                 ->set(models::AccountMe(kAccount, QStringLiteral("owner@sample-office.test"), std::nullopt,
                                         models::Role::member));
             // No role without account settings sees this tab; show it anyway to see the gates.
             screens::setup::SetupFrameParts parts;
             // Applied after the role change, so that this set of parts, with Rooms as the only
             // tab and the one shown, is what the frame ends up with.
             parts.tabs = {screens::setup::SetupTab::rooms};
             parts.shown = screens::setup::SetupTab::rooms;
             parts.tabBar = true;
             screen->frame().apply(parts);
         });
     }},
    {"setup-status-list-dialog",
     [](ShotStage& s) {
         // The check answers with the same message for any name, so the submit below is certain to
         // meet it, whatever the field holds.
         auto* dialog = new screens::setup::StatusListDialog(
             QStringLiteral("Staff"), true,
             [](const QString&) { return QStringLiteral("\"Rooms\" is the built-in list"); }, QStringLiteral("Where"),
             &s);
         // Submitted before the dialog is placed, so the shot opens with the name already turned
         // down.
         dialog->submit();
         inPlace(s, dialog);
     }},
    {"setup-reset-lists-dialog",
     [](ShotStage& s) { inPlace(s, new screens::setup::ResetListsDialog(models::SoundPack::classic, {}, &s)); }},
    {"setup-reset-lists-blocked",
     [](ShotStage& s) {
         // Three lists without states of their own. The plain reset dialog above passes no lists,
         // and that is the whole difference besides the sound pack.
         const QList<models::StatusList> lists = {models::StatusList("l0", "Staff", {}),
                                                  models::StatusList("l1", "Drivers", {}),
                                                  models::StatusList("l2", "Vets", {})};
         inPlace(s, new screens::setup::ResetListsDialog(models::SoundPack::spa, lists, &s));
     }},
    {"setup-add-reason-dialog",
     [](ShotStage& s) {
         auto* dialog = new screens::setup::AddReasonDialog(&s);
         dialog->field()->setText(QStringLiteral("Jury duty"));
         inPlace(s, dialog);
     }},
    {"setup-owner-unticked",
     [](ShotStage& s) {
         setupTab(s, models::Role::owner, "buttons");
         // Clears the check rows once the tab is up. The values are set on the widgets directly,
         // without going through clicks.
         setEveryCheck(s, false);
     }},
    {"setup-owner-this-device", [](ShotStage& s) { setupTab(s, models::Role::owner, "thisScreen"); }},
    {"setup-member", [](ShotStage& s) { setupTab(s, models::Role::member, "thisScreen"); }},
    {"setup-owner-unreachable", [](ShotStage& s) { setupScreen(s, models::Role::owner, false); }},
    {"setup-confirm-dialog",
     [](ShotStage& s) {
         // The curly quotes are written as escapes, so the text does not depend on how the source
         // file is encoded.
         inPlace(s, new screens::setup::ConfirmDialog(
                        QStringLiteral("Delete \u201CLab\u201D?"),
                        QStringLiteral("This applies to all devices on this account and cannot be undone."),
                        QStringLiteral("Delete"), &s));
     }},
    {"setup-move-dialog",
     [](ShotStage& s) {
         // Three targets with different contents: Who with one button, a column with neither name
         // nor buttons, and Rooms with seven, "Room 1" to "Room 7" in orders 0 to 6. The unnamed
         // one shows what the dialog does without a name to print.
         EditSet who = EditSet::blank(QStringLiteral("Who"));
         who.items << models::LayoutItem(QStringLiteral("Dr. Lee"), 0);
         EditSet unnamed = EditSet::blank(QString());
         EditSet rooms = EditSet::blank(QStringLiteral("Rooms"));
         for (int i = 0; i < 7; ++i) rooms.items << models::LayoutItem(QStringLiteral("Room %1").arg(i + 1), i);
         inPlace(s, new screens::setup::MoveTargetDialog({who, unnamed, rooms}, &s));
     }},
    {"setup-column-dialog",
     [](ShotStage& s) {
         // The check finds fault with any name, so submitting brings up the duplicate-name message
         // without a real second column.
         auto* dialog = new screens::setup::ColumnNameDialog(
             false, QStringLiteral("Rooms"),
             [](const QString&) {
                 return std::optional<QString>(QStringLiteral("A column named \"Rooms\" already exists"));
             },
             &s);
         dialog->submit();
         inPlace(s, dialog);
     }},
    {"label-dialog-board",
     [](ShotStage& s) {
         // Turns on the optional parts of the dialog together, so that one shot covers full width,
         // hidden, purpose, status lists and sharing.
         screens::setup::LabelDialogInputs in;
         in.initialLabel = QStringLiteral("Room 1");
         in.offerFullWidth = true;
         in.offerHidden = true;
         in.showPurpose = true;
         in.columnPurpose = models::ButtonPurpose::where;
         // The first list has an empty id and the second has the id "people", so the picker is
         // shown with both kinds of entry.
         in.statusLists = {models::StatusList(QString(), QStringLiteral("Rooms"), {}),
                           models::StatusList(QStringLiteral("people"), QStringLiteral("People"), {})};
         in.sharedWith = {QStringLiteral("Hygiene"), QStringLiteral("Doctors")};
         auto* dialog = new screens::setup::LabelDialog(in, &s);
         // The further options are folded away until opened, so they are opened here to get into
         // the picture.
         dialog->setMoreOpen(true);
         inPlace(s, dialog);
     }},
    {"label-dialog-emergency",
     [](ShotStage& s) {
         inPlace(s, new screens::setup::LabelDialog(screens::setup::emergencyButtonInputs(std::nullopt), &s));
     }},
    {"label-dialog-state",
     [](ShotStage& s) {
         const auto states = models::defaultRoomStatesFor(models::ThemePack::classicDim);
         // A state written out for this shot and not taken from the defaults, with alerts on and a
         // countdown of 90 seconds, that is one and a half minutes.
         const models::RoomStateButton turning({.id = QStringLiteral("turning"),
                                                .label = QStringLiteral("Turning"),
                                                .tone = 2,
                                                .alerts = true,
                                                .countdown = 90s});
         // The tones come from the stage's theme, so the colour choices match the rest of the
         // shot.
         inPlace(
             s, new screens::setup::LabelDialog(
                    screens::setup::stateInputs(turning, 0, states, ui::AppThemeLookup::of(&s).roomState().tones), &s));
     }},
    {"label-dialog-quick-reply",
     [](ShotStage& s) {
         // Edits the reply at index 0 of a list that holds just that one reply.
         auto* dialog = new screens::setup::LabelDialog(
             screens::setup::quickReplyInputs(0, {QStringLiteral("On my way")}, std::nullopt), &s);
         dialog->setMoreOpen(true);
         inPlace(s, dialog);
     }},
    {"list-kit-ready", [](ShotStage& s) { list(s, listSpec(s, SectionState::ready, people())); }},
    {"list-kit-busy-column",
     [](ShotStage& s) {
         // The spec is a local copy, so the changes below stay within this state.
         auto spec = listSpec(s, SectionState::ready, people());
         spec.busy = true;
         spec.showColumnActions = true;
         // The move callback is set along with the column actions, since listSpec leaves it unset.
         spec.onItemMove = [](int) {};
         spec.footerNote = QStringLiteral("Drag a row by its handle to reorder.");
         list(s, spec);
     }},
    {"list-kit-empty", [](ShotStage& s) { list(s, listSpec(s, SectionState::ready, {})); }},
    {"list-kit-full",
     [](ShotStage& s) {
         auto spec = listSpec(s, SectionState::ready, people());
         // Clearing the callback is how a list says that it takes no more items, while the rows
         // themselves stay as in list-kit-ready.
         spec.onAdd = nullptr;
         list(s, spec);
     }},
    {"list-kit-loading", [](ShotStage& s) { list(s, listSpec(s, SectionState::loading, {})); }},
    {"list-kit-error", [](ShotStage& s) { list(s, listSpec(s, SectionState::error, {})); }},
    {"setup-device-touch",
     [](ShotStage& s) { deviceTab(s, QStringLiteral("device-section-Recent signals text size"), true); }},
    {"setup-device-options", [](ShotStage& s) { deviceTab(s, QStringLiteral("device-section-Status cards")); }},
    {"setup-device-windows", [](ShotStage& s) { deviceTab(s, QStringLiteral("device-section-Screen sleep")); }},
    {"setup-device-sounds", [](ShotStage& s) { deviceTab(s, QStringLiteral("device-section-Alert sounds")); }},
    {"setup-device-options-ticked",
     [](ShotStage& s) {
         deviceTab(s, QStringLiteral("device-section-Status cards"));
         // Comes after deviceTab, which has already scrolled to the card, so the ticked shot lines
         // up with setup-device-options.
         setEveryCheck(s, true);
     }},
    {"setup-device-windows-ticked",
     [](ShotStage& s) {
         deviceTab(s, QStringLiteral("device-section-Screen sleep"));
         setEveryCheck(s, true);
     }},
    {"setup-device-sounds-ticked",
     [](ShotStage& s) {
         deviceTab(s, QStringLiteral("device-section-Alert sounds"));
         setEveryCheck(s, true);
     }},
    {"setup-device-theme", [](ShotStage& s) { deviceTab(s, QStringLiteral("device-section-Theme")); }},
    {"setup-device-presets", [](ShotStage& s) { deviceTab(s, QStringLiteral("layout-card")); }},
    {"setup-preset-overflow",
     [](ShotStage& s) {
         // Builds the card alone, with no setup screen and no backend. The service and the stores
         // are given the stage as parent, which is why they can be created inline and passed on by
         // reference.
         auto* card = new screens::setup::LayoutCard(*new screens::setup::SetupContext(
             *new services::SignalRPageService(
                 std::make_unique<services::DeliveryCoordinator>(), std::make_unique<services::Session>(),
                 *new platform::MemoryPreferenceStore(&s), services::PageServiceEnvironment{}, &s),
             *new platform::MemoryPreferenceStore(&s), nullptr, s.messenger(), &s));
         // Uneven columns of 11, 2 and 9 buttons, so that two of the three are long enough to try
         // the presets' limits.
         const QList<models::LayoutItemSet> sets = {sampleSet(QStringLiteral("Who"), 11, QStringLiteral("P")),
                                                    sampleSet(QStringLiteral("What"), 2, QStringLiteral("T")),
                                                    sampleSet(QStringLiteral("Where"), 9, QStringLiteral("R"))};
         // The same sets feed both this layout and the editSets hook below, so the two views of
         // the board agree.
         const models::Layout layout(QStringLiteral("l1"), kAccount, QStringLiteral("Main"), true, false, sets);
         screens::setup::LayoutCardHooks hooks;
         // The hooks answer in place of the tab that would normally own the card: one selected
         // channel, a loaded board and nothing still loading.
         hooks.selectedChannelId = [] { return std::optional<QString>(QStringLiteral("c1")); };
         hooks.selectedChannelName = [] { return QStringLiteral("Main"); };
         hooks.hasChannels = [] { return true; };
         // The card keeps the hooks after this function has ended, so the layout is captured by
         // copy, as the sets are in the next hook.
         hooks.mainLayout = [layout] { return std::optional<models::Layout>(layout); };
         hooks.editSets = [sets] {
             QList<screens::setup::EditSet> out;
             for (const auto& set : sets) out << screens::setup::EditSet::from(set);
             return out;
         };
         hooks.mainLoading = [] { return false; };
         card->setHooks(hooks);
         s.centre(card, 900);
     }},
    {"arrange-buttons", [](ShotStage& s) { arrangeScreen(s, false); }},
    {"arrange-buttons-panel", [](ShotStage& s) { arrangeScreen(s, true); }},
    // "Reset" asks before it forgets this device's arrangement.
    {"arrange-reset-confirm",
     [](ShotStage& s) {
         screens::ArrangeButtonsScreen* screen = arrangeScreen(s, false);
         // The reset question waits for an answer that no one gives here. Awaiting it would hold
         // up the shot, so it is started and left pending.
         platform::startUnawaited(screen->askReset(), QStringLiteral("shot: arrange reset"));
         QDialog* dialog = nullptr;
         // The dialog appears some time after the call above, as a window of its own, so the wait
         // looks through the application's top-level windows until one with this name is visible.
         s.waitUntil([&] {
             for (QWidget* w : QApplication::topLevelWidgets())
                 if (w->objectName() == QStringLiteral("arrange-reset-confirm") && w->isVisible())
                     dialog = qobject_cast<QDialog*>(w);
             return dialog != nullptr;
         });
         // If the dialog did not show up in time, the shot is of the arrange screen alone.
         if (!dialog) return;
         // Over the screen it asks about, as it shows in the window.
         dialog->setWindowFlags(Qt::Widget);
         dialog->setAutoFillBackground(true);
         // Giving a widget a new parent hides it and moves it to the parent's corner, so the
         // sizing, the move and the show have to follow this line.
         dialog->setParent(screen);
         dialog->adjustSize();
         // Centred across, with a third of the free height above it: on a screen 900 high, a
         // dialog 300 high lands at 200.
         dialog->move((screen->width() - dialog->width()) / 2, (screen->height() - dialog->height()) / 3);
         dialog->show();
         s.settle(100);
     }},
    {"arrange-buttons-drag",
     [](ShotStage& s) {
         screens::ArrangeButtonsScreen* screen = arrangeScreen(s, true);
         // By the order of the sets in arrangeScreen, index 2 is Where and index 1 is What. The
         // drag thus takes "Room 1" and holds it over the slot of "Task 3". The fixed indexes need
         // at least one and three buttons in those columns.
         const auto& column = screen->columns().columns().at(2);
         auto* tile = screen->findChild<QWidget*>(QStringLiteral("arrange-button-") + column.buttons.at(0)->key());
         auto* onto = screen->findChild<QWidget*>(QStringLiteral("arrange-slot-") +
                                                  screen->columns().columns().at(1).buttons.at(2)->key());
         // Without both widgets there is nothing to drag or no place to drag it, so the screen is
         // shown at rest.
         if (!tile || !onto) return;
         // The drag is started through the screen's own methods and not with mouse events. The
         // point is where within the tile it is held.
         screen->beginDrag(screens::ArrangeDrag{column.buttons.at(0), std::nullopt}, tile, QPoint(30, 20));
         // The position is converted to global coordinates. No drop follows, so the shot catches
         // the tile in mid-drag.
         screen->dragTo(onto->mapToGlobal(QPoint(40, 12)));
         s.settle(50);
     }},
    {"setup-owner-start", [](ShotStage& s) { setupTab(s, models::Role::owner, "start"); }},
    {"setup-start-demo", [](ShotStage& s) { demoCard(s); }},
    {"demo-dialog", [](ShotStage& s) { demoDialog(s, models::StarterKind::dentalOffice); }},
    {"demo-dialog-front-desk", [](ShotStage& s) { demoDialog(s, models::StarterKind::daySpa, "frontDesk"); }},
    {"demo-dialog-leave", [](ShotStage& s) { demoDialog(s, models::StarterKind::eyeCarePractice, "none"); }},
    {"starter-confirm-add", [](ShotStage& s) { starterConfirm(s, models::StarterMode::add); }},
    {"starter-confirm-replace", [](ShotStage& s) { starterConfirm(s, models::StarterMode::replace); }},
    {"first-run-kind", [](ShotStage& s) { firstRun(s, {"first-run-kind-dentalOffice"}); }},
    {"first-run-rooms",
     [](ShotStage& s) {
         // Picks the kind of office and then presses next once, which leads to the rooms step.
         firstRun(s, {"first-run-kind-dentalOffice", "first-run-next"});
     }},
    {"first-run-names",
     [](ShotStage& s) {
         // The same button name appears twice, because the names step is one press of next beyond
         // the rooms step.
         firstRun(s, {"first-run-kind-dentalOffice", "first-run-next", "first-run-next"});
     }},
    {"first-run-draft", [](ShotStage& s) { firstRun(s, {}, true); }},
    {"setup-help-answered",
     [](ShotStage& s) { helpBox(s, services::AssistResult<services::HelpAnswer>::ok(mutedAnswer())); }},
    {"setup-help-failed",
     [](ShotStage& s) {
         // Uses the box's own failure text, so the shot keeps up with its wording.
         helpBox(s, services::AssistResult<services::HelpAnswer>::fail(screens::setup::SetupHelpBox::kUnavailable));
     }},
};

}  // namespace

// The table shares its name with the one in screen_shots.cpp. Both sit in unnamed namespaces, so
// they do not clash, and this function is the way to reach this one from outside.
const std::vector<ShotState>& setupShots() { return kShots; }

}  // namespace corvane::shots
