// The setup screen for an owner and a member over the sample office of an
// in-process local backend, its dialogs, the button editor's four kinds and
// the editable list kit's states.

#include "backend/local_backend.h"
#include "models/layout/layout_item.h"
#include "models/rooms/room_state_defaults.h"
#include "platform/preferences/memory_preference_store.h"
#include "screens/setup/help/setup_help_box.h"
#include "screens/setup/setup_screen.h"
#include "screens/setup/shell/editable_section.h"
#include "screens/setup/shell/label_dialog.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "screens/setup/start/first_run_dialog.h"
#include "screens/setup/start/starter_copy.h"
#include "services/auth/account_service.h"
#include "services/page/page_service.h"
#include "shot_list.h"
#include "ui/theme/app_theme_scope.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QDialog>
#include <QLineEdit>

namespace corvane::shots {
namespace {

using namespace std::chrono_literals;
using screens::setup::EditableSection;
using screens::setup::EditableSectionSpec;
using screens::setup::EditSet;
using screens::setup::SectionState;

const QString kAccount = QStringLiteral("6513270e-269e-4d37-b2a7-4de452e6b438");

// The sample office on 127.0.0.1, owned by the stage.
class SampleOffice final : public QObject {
public:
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

void setupScreen(ShotStage& stage, models::Role role, bool reachable) {
    auto* office = new SampleOffice(&stage);
    auto* prefs = new platform::MemoryPreferenceStore(&stage);
    auto* account = new services::AccountCurrent(&stage);
    account->set(models::AccountMe(kAccount, QStringLiteral("owner@sample-office.test"), std::nullopt, role));
    services::PageServiceEnvironment env;
    env.apiBase =
        QUrl(reachable && office->started ? office->backend->baseUrl() : QStringLiteral("http://127.0.0.1:9"));
    auto* service = new services::SignalRPageService(std::make_unique<services::DeliveryCoordinator>(),
                                                     std::make_unique<services::Session>(), *prefs, env, &stage);
    service->session().applyAccountChannelIds(QStringLiteral("36f675cc-81e7-4ef5-a8e2-5d940ed90475"),
                                              QStringLiteral("8d116ece-1738-47d9-bd9c-172411e20b8f"),
                                              QStringLiteral("6b0d549b-6f03-475a-9600-a35a099950d8"));
    service->session().accountId = kAccount;
    if (office->started)
        service->adoptPreparedSession(
            office->backend->issueAccessToken(QStringLiteral("owner@sample-office.test"), kAccount),
            QStringLiteral("dev-1"), QStringLiteral("Front PC"));
    screens::SetupScreenDeps deps;
    deps.prefs = prefs;
    deps.account = account;
    deps.messenger = stage.messenger();
    deps.demoTools = [] { return false; };
    auto* screen = new screens::SetupScreen(*service, std::move(deps));
    stage.fill(screen);
    stage.waitUntil([] { return false; }, 1500);
}

void setupTab(ShotStage& stage, models::Role role, const char* tab) {
    setupScreen(stage, role, true);
    if (auto* screen = stage.findChild<screens::SetupScreen*>()) screen->goToTabNamed(QString::fromLatin1(tab));
    stage.settle(100);
}

void inPlace(ShotStage& stage, QDialog* dialog) {
    dialog->setWindowFlags(Qt::Widget);
    dialog->setAutoFillBackground(true);
    stage.centre(dialog);
}

EditableSectionSpec listSpec(ShotStage& stage, SectionState state, QList<models::LayoutItem> items) {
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
    spec.onAdd = [] {};
    spec.onDelete = [](int) {};
    spec.onEdit = [](int) {};
    spec.onReorder = [](int, int) {};
    spec.onRetry = [] {};
    return spec;
}

QList<models::LayoutItem> people() {
    return {models::LayoutItem(QStringLiteral("Dr. Lee"), 0), models::LayoutItem(QString(), 1),
            models::LayoutItem(QStringLiteral("Hygienist"), 2, QStringLiteral("none"), QStringLiteral("hidden;")),
            models::LayoutItem(QStringLiteral("Front desk"), 3)};
}

void list(ShotStage& stage, EditableSectionSpec spec) { stage.centre(new EditableSection(std::move(spec)), 480); }

// The first-run dialog at a step, walked there through its own buttons.
void firstRun(ShotStage& stage, const std::vector<const char*>& keys, bool drafted = false) {
    auto* dialog =
        new screens::setup::FirstRunDialog(models::SoundPack::classic, &stage, screens::setup::draftWith({}));
    if (drafted) dialog->takeDraft(models::starterSetFor(models::StarterKind::medSpa));
    for (const char* key : keys) {
        QCoreApplication::processEvents();
        for (auto* button : dialog->findChildren<QAbstractButton*>(QString::fromLatin1(key)))
            if (!button->isHidden()) button->click();
    }
    inPlace(stage, dialog);
}

void starterConfirm(ShotStage& stage, models::StarterMode mode) {
    const models::StarterSet& set = models::starterSetFor(models::StarterKind::dentalOffice);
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

void helpBox(ShotStage& stage, services::AssistResult<services::HelpAnswer> result) {
    screens::setup::SetupHelpDeps deps;
    deps.ask = [result](QString) -> QCoro::Task<services::AssistResult<services::HelpAnswer>> { co_return result; };
    auto* box = new screens::setup::SetupHelpBox(std::move(deps));
    box->question()->setText(QStringLiteral("how do I make one screen silent?"));
    QCoro::waitFor(box->_ask());
    stage.centre(box, 640);
}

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

const std::vector<ShotState> kShots = {
    {"setup-owner", [](ShotStage& s) { setupTab(s, models::Role::owner, "buttons"); }},
    {"setup-owner-rooms", [](ShotStage& s) { setupTab(s, models::Role::owner, "rooms"); }},
    {"setup-owner-this-device", [](ShotStage& s) { setupTab(s, models::Role::owner, "thisScreen"); }},
    {"setup-member", [](ShotStage& s) { setupTab(s, models::Role::member, "thisScreen"); }},
    {"setup-owner-unreachable", [](ShotStage& s) { setupScreen(s, models::Role::owner, false); }},
    {"setup-confirm-dialog",
     [](ShotStage& s) {
         inPlace(s, new screens::setup::ConfirmDialog(
                        QStringLiteral("Delete \u201CLab\u201D?"),
                        QStringLiteral("This applies to all devices on this account and cannot be undone."),
                        QStringLiteral("Delete"), &s));
     }},
    {"setup-move-dialog",
     [](ShotStage& s) {
         EditSet who = EditSet::blank(QStringLiteral("Who"));
         who.items << models::LayoutItem(QStringLiteral("Dr. Lee"), 0);
         EditSet unnamed = EditSet::blank(QString());
         EditSet rooms = EditSet::blank(QStringLiteral("Rooms"));
         for (int i = 0; i < 7; ++i) rooms.items << models::LayoutItem(QStringLiteral("Room %1").arg(i + 1), i);
         inPlace(s, new screens::setup::MoveTargetDialog({who, unnamed, rooms}, &s));
     }},
    {"setup-column-dialog",
     [](ShotStage& s) {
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
         screens::setup::LabelDialogInputs in;
         in.initialLabel = QStringLiteral("Room 1");
         in.offerFullWidth = true;
         in.offerHidden = true;
         in.showPurpose = true;
         in.columnPurpose = models::ButtonPurpose::where;
         in.statusLists = {models::StatusList(QString(), QStringLiteral("Rooms"), {}),
                           models::StatusList(QStringLiteral("people"), QStringLiteral("People"), {})};
         in.sharedWith = {QStringLiteral("Hygiene"), QStringLiteral("Doctors")};
         auto* dialog = new screens::setup::LabelDialog(in, &s);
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
         const models::RoomStateButton turning(QStringLiteral("turning"), QStringLiteral("Turning"), 2, true, 90s);
         inPlace(
             s, new screens::setup::LabelDialog(
                    screens::setup::stateInputs(turning, 0, states, ui::AppThemeLookup::of(&s).roomState().tones), &s));
     }},
    {"label-dialog-quick-reply",
     [](ShotStage& s) {
         auto* dialog = new screens::setup::LabelDialog(
             screens::setup::quickReplyInputs(0, {QStringLiteral("On my way")}, std::nullopt), &s);
         dialog->setMoreOpen(true);
         inPlace(s, dialog);
     }},
    {"list-kit-ready", [](ShotStage& s) { list(s, listSpec(s, SectionState::ready, people())); }},
    {"list-kit-busy-column",
     [](ShotStage& s) {
         auto spec = listSpec(s, SectionState::ready, people());
         spec.busy = true;
         spec.showColumnActions = true;
         spec.onItemMove = [](int) {};
         spec.footerNote = QStringLiteral("Drag a row by its handle to reorder.");
         list(s, spec);
     }},
    {"list-kit-empty", [](ShotStage& s) { list(s, listSpec(s, SectionState::ready, {})); }},
    {"list-kit-full",
     [](ShotStage& s) {
         auto spec = listSpec(s, SectionState::ready, people());
         spec.onAdd = nullptr;
         list(s, spec);
     }},
    {"list-kit-loading", [](ShotStage& s) { list(s, listSpec(s, SectionState::loading, {})); }},
    {"list-kit-error", [](ShotStage& s) { list(s, listSpec(s, SectionState::error, {})); }},
    {"setup-owner-start", [](ShotStage& s) { setupTab(s, models::Role::owner, "start"); }},
    {"starter-confirm-add", [](ShotStage& s) { starterConfirm(s, models::StarterMode::add); }},
    {"starter-confirm-replace", [](ShotStage& s) { starterConfirm(s, models::StarterMode::replace); }},
    {"first-run-kind", [](ShotStage& s) { firstRun(s, {"first-run-kind-dentalOffice"}); }},
    {"first-run-rooms",
     [](ShotStage& s) {
         firstRun(s, {"first-run-kind-dentalOffice", "first-run-next"});
     }},
    {"first-run-names",
     [](ShotStage& s) {
         firstRun(s, {"first-run-kind-dentalOffice", "first-run-next", "first-run-next"});
     }},
    {"first-run-draft", [](ShotStage& s) { firstRun(s, {}, true); }},
    {"setup-help-answered",
     [](ShotStage& s) { helpBox(s, services::AssistResult<services::HelpAnswer>::ok(mutedAnswer())); }},
    {"setup-help-failed",
     [](ShotStage& s) {
         helpBox(s, services::AssistResult<services::HelpAnswer>::fail(screens::setup::SetupHelpBox::kUnavailable));
     }},
};

}  // namespace

const std::vector<ShotState>& setupShots() { return kShots; }

}  // namespace corvane::shots
