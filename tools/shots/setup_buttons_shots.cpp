// The setup screen's Buttons tab over the sample office of an in-process local
// backend: the shared badge, the duplicate bar, the share picker, the remove
// confirmation, the emergency buttons empty and full, the quick replies at 6
// and 7, and the board's load error.

#include "backend/local_backend.h"
#include "platform/preferences/memory_preference_store.h"
#include "screens/setup/buttons/board_editor.h"
#include "screens/setup/buttons/buttons_tab.h"
#include "screens/setup/buttons/channel_selector.h"
#include "screens/setup/buttons/reorder_columns_dialog.h"
#include "screens/setup/buttons/share_picker.h"
#include "screens/setup/setup_screen.h"
#include "screens/setup/shell/setup_dialogs.h"
#include "screens/setup/shell/setup_frame.h"
#include "services/auth/account_service.h"
#include "services/page/page_service.h"
#include "shot_list.h"

#include <QDialog>
#include <QScrollArea>

namespace corvane::shots {
namespace {

// Must be the id of an account in the sample office seed: ButtonsOffice looks the account up by it
// and writes through the result.
const QString kButtonsAccount = QStringLiteral("6513270e-269e-4d37-b2a7-4de452e6b438");
// Must name a channel of that same account, because ButtonsOffice moves this channel onto the
// board it adds.
const QString kHygieneChannel = QStringLiteral("90c192cf-d3ac-44af-8f21-ddb66cad4a26");
const QString kEmergencyChannel = QStringLiteral("8d116ece-1738-47d9-bd9c-172411e20b8f");
const QString kHygieneBoard = QStringLiteral("5a1e0000-0000-4000-8000-0000000000b0");

// The sample office with Hygiene on a board of its own that shares Dr. Lee.
class ButtonsOffice final : public QObject {
public:
    // Starts the backend and then changes its state in memory, so the seed file on disk stays as
    // it is. The changes are made before buttonsScreen creates a service, so the screen's first
    // load already sees the extra board.
    explicit ButtonsOffice(QObject* parent) : QObject(parent) {
        backend = std::make_unique<backend::LocalBackend>(backend::BackendSettings{});
        QString error;
        // The && makes the order matter: the backend starts only once the seed has loaded, and a
        // failure of either step leaves started false.
        started =
            backend->loadSeedFile(QStringLiteral(CORVANE_SOURCE_DIR "/testing/backend/sample-office.json"), &error) &&
            backend->start(&error);
        // With no seeded state there is no account to change. Callers test started before they use
        // the backend.
        if (!started) return;
        backend::Account* account = backend->state().account(kButtonsAccount);
        backend::Layout hygiene;
        hygiene.id = kHygieneBoard;
        hygiene.name = QStringLiteral("Hygiene board");
        // One column named Who with two buttons, in sort order 0 and 1. Dr. Lee is the shared one
        // and carries a bid entry in its tag, while Polisher's tag is empty.
        hygiene.itemSets = models::Json::array({models::Json{
            {"Name", "Who"},
            {"Size", 1},
            {"ForegroundColor", "white"},
            {"BackgroundColor", "black"},
            {"Tag", ""},
            {"Items", models::Json::array(
                          {models::Json{{"Value", "Dr. Lee"},
                                        {"SortOrder", 0},
                                        {"Sound", "none"},
                                        {"Tag", "bid=yrkttnjf;is=who;"}},
                           models::Json{{"Value", "Polisher"}, {"SortOrder", 1}, {"Sound", "none"}, {"Tag", ""}}})}}});
        account->layouts << hygiene;
        // The layout and the channel are tied by id alone, so both sides use kHygieneBoard.
        account->channel(kHygieneChannel)->layoutId = kHygieneBoard;
    }
    // Owned by this object, which is itself a child of the stage, so the backend lives as long as
    // the stage that shows its data.
    std::unique_ptr<backend::LocalBackend> backend;
    bool started = false;
};

// Builds the screen signed in as the owner against its own backend and returns it once its boards
// have had time to load. The adjust function can change the backend before the screen asks it for
// anything.
screens::SetupScreen* buttonsScreen(ShotStage& stage, const std::function<void(backend::LocalBackend&)>& adjust = {}) {
    auto* office = new ButtonsOffice(&stage);
    // Skipped when the backend did not start, so adjust functions may take the seeded account for
    // granted.
    if (adjust && office->started) adjust(*office->backend);
    auto* prefs = new platform::MemoryPreferenceStore(&stage);
    auto* account = new services::AccountCurrent(&stage);
    account->set(models::AccountMe(kButtonsAccount, QStringLiteral("owner@sample-office.test"), std::nullopt,
                                   models::Role::owner));
    services::PageServiceEnvironment env;
    // Without a running backend the service is pointed at port 9 of the loopback address, so the
    // screen can still be built.
    env.apiBase = QUrl(office->started ? office->backend->baseUrl() : QStringLiteral("http://127.0.0.1:9"));
    auto* service = new services::SignalRPageService(std::make_unique<services::DeliveryCoordinator>(),
                                                     std::make_unique<services::Session>(), *prefs, env, &stage);
    // The account's channel ids and account id are set on the session before the screen is
    // created, since the screen starts from this service.
    service->session().applyAccountChannelIds(QStringLiteral("36f675cc-81e7-4ef5-a8e2-5d940ed90475"), kEmergencyChannel,
                                              QStringLiteral("6b0d549b-6f03-475a-9600-a35a099950d8"));
    service->session().accountId = kButtonsAccount;
    // The token has to come from this same backend instance, so there is no session to adopt when
    // it did not start.
    if (office->started)
        service->adoptPreparedSession(
            office->backend->issueAccessToken(QStringLiteral("owner@sample-office.test"), kButtonsAccount),
            QStringLiteral("dev-1"), QStringLiteral("Front PC"));
    screens::SetupScreenDeps deps;
    deps.prefs = prefs;
    deps.account = account;
    deps.messenger = stage.messenger();
    deps.demoTools = [] { return false; };
    auto* screen = new screens::SetupScreen(*service, std::move(deps));
    stage.fill(screen);
    // Waits for both boards, the main one and the emergency one, to leave their loading state. The
    // wait gives up at its limit, so a load that hangs still ends in a shot.
    stage.waitUntil([screen] { return !screen->buttons().mainLoading() && !screen->buttons().emergencyLoading(); },
                    3000);
    // The shared ids can arrive after the boards have loaded, and the shared badge needs them. In
    // a state where none arrive, such as a failed load, this runs to its limit and the shot goes
    // on.
    stage.waitUntil([screen] { return !screen->buttons().board().sharedIds().isEmpty(); }, 1500);
    stage.settle(150);
    return screen;
}

// Brings the target into view with a vertical margin of 40 pixels. If the tab has no list or the
// target is null, the scroll position is left alone.
void scrollTo(ShotStage& stage, screens::SetupScreen* screen, QWidget* target) {
    if (QScrollArea* list = screen->frame().listFor(screens::setup::SetupTab::buttons); list && target)
        list->ensureWidgetVisible(target, 0, 40);
    stage.settle(100);
}

// Turns the dialog from a window of its own into an ordinary child widget, so that it is drawn
// inside the stage. A child widget does not paint a background by itself, hence the auto-fill.
void dialogInPlace(ShotStage& stage, QDialog* dialog) {
    dialog->setWindowFlags(Qt::Widget);
    dialog->setAutoFillBackground(true);
    stage.centre(dialog);
}

// Three buttons from one Hygiene board, in columns 0, 1 and 2 with the purposes who, what and
// where. Fluoride lists two channels, so the picker shows both a single and a double listing.
QList<services::BucketButton> candidates() {
    models::ChannelItem hygiene = models::ChannelItem::fromJson(
        models::Json{{"ChannelId", kHygieneChannel.toStdString()}, {"Name", "Hygiene"}, {"Type", 5}});
    services::ChannelBoard board{hygiene, models::Layout()};
    return {{board, 0, models::LayoutItem(QStringLiteral("Polisher"), 1), models::ButtonPurpose::who, {"Hygiene"}},
            {board,
             1,
             models::LayoutItem(QStringLiteral("Fluoride"), 0),
             models::ButtonPurpose::what,
             {"Hygiene", "Doctors"}},
            {board, 2, models::LayoutItem(QStringLiteral("Chair 4"), 3), models::ButtonPurpose::where, {"Hygiene"}}};
}

// The count must be at least 1, because the first reply is overwritten. A count of 6 gives "On my
// way" and then "Reply 2" to "Reply 6".
void setReplies(ShotStage& stage, int count) {
    screens::SetupScreen* screen = buttonsScreen(stage);
    QStringList replies;
    for (int i = 1; i <= count; ++i) replies << QStringLiteral("Reply %1").arg(i);
    replies[0] = QStringLiteral("On my way");
    screen->buttons().setQuickReplies(replies);
    // Setting the replies sets their loop working, so the shot waits for it to go quiet rather
    // than catch the section halfway.
    stage.waitUntil([screen] { return screen->buttons().quickRepliesLoop().isQuiet(); }, 2000);
    stage.settle(100);
    scrollTo(stage, screen, screen->buttons().quickRepliesSectionWidget());
}

const std::vector<ShotState> kButtonsShots = {
    {"setup-buttons-shared-badge", [](ShotStage& s) { buttonsScreen(s); }},
    {"setup-buttons-duplicate-bar",
     [](ShotStage& s) {
         screens::SetupScreen* screen = buttonsScreen(s);
         auto& board = screen->buttons().board();
         // An office that failed to load has no column to copy from, so the screen is left as it
         // stands.
         if (board.mainSets().isEmpty()) return;
         // Appending a copy of the column's first button to the same column makes the duplicate
         // that this state is about.
         board.mainSets()[0].items << board.mainSets()[0].items.constFirst();
         board.scheduleMainPersist();
         // The persist was only scheduled, so the shot waits for the board's loop to stop and then
         // settles a little longer for the bar to appear.
         s.waitUntil([&board] { return !board.loop().isRunning(); }, 2000);
         s.settle(400);
     }},
    {"setup-buttons-share-picker",
     [](ShotStage& s) {
         dialogInPlace(s, new screens::setup::SharePickerDialog(QStringLiteral("Who"), candidates(), &s));
     }},
    {"setup-buttons-share-picker-empty",
     [](ShotStage& s) { dialogInPlace(s, new screens::setup::SharePickerDialog(QStringLiteral("Who"), {}, &s)); }},
    {"setup-channel-dialog",
     [](ShotStage& s) {
         // The ids are built from the names, giving "ch-Front Desk", "ch-Hygiene" and
         // "ch-Doctors". The preselected id below has to match one of them exactly.
         QList<models::ChannelItem> channels;
         for (const char* name : {"Front Desk", "Hygiene", "Doctors"})
             channels << models::ChannelItem::fromJson(
                 models::Json{{"ChannelId", std::string("ch-") + name}, {"Name", name}, {"Type", 5}});
         dialogInPlace(s, new screens::setup::ChannelPickDialog(QStringLiteral("Channel"), channels,
                                                                QStringLiteral("ch-Hygiene"), &s));
     }},
    {"setup-reorder-columns",
     [](ShotStage& s) {
         QList<screens::setup::EditSet> columns;
         for (const char* name : {"Who", "What", "Where"}) columns << screens::setup::EditSet::blank(name);
         dialogInPlace(s, new screens::setup::ReorderColumnsDialog(columns, &s));
     }},
    {"setup-buttons-remove-confirm",
     [](ShotStage& s) {
         // The copy is fixed text, so this state needs neither a backend nor a board.
         dialogInPlace(
             s, new screens::setup::ConfirmDialog(
                    QStringLiteral("Delete \"Dr. Lee\"?"),
                    QStringLiteral("It is removed from Front Desk on every device. It stays on Hygiene, Doctors."),
                    QStringLiteral("Delete"), &s));
     }},
    {"setup-buttons-emergency-full",
     [](ShotStage& s) {
         screens::SetupScreen* screen = buttonsScreen(s);
         scrollTo(s, screen, screen->buttons().emergencySection());
     }},
    {"setup-buttons-emergency-empty",
     [](ShotStage& s) {
         screens::SetupScreen* screen = buttonsScreen(s, [](backend::LocalBackend& b) {
             // The loop variable has to be a reference: clearing the sets on a copy would leave
             // the backend's board full. The board is found by its name in the seed, and a renamed
             // board there would no longer be emptied.
             for (auto& layout : b.state().account(kButtonsAccount)->layouts)
                 if (layout.name == QStringLiteral("Emergency Board")) layout.itemSets = models::Json::array();
         });
         scrollTo(s, screen, screen->buttons().emergencySection());
     }},
    {"setup-buttons-quick-replies-6", [](ShotStage& s) { setReplies(s, 6); }},
    {"setup-buttons-quick-replies-7", [](ShotStage& s) { setReplies(s, 7); }},
    {"setup-buttons-load-error",
     [](ShotStage& s) {
         // The rule is in place before the screen exists, so its first layout query already gets
         // status 500 and the tab shows its load error.
         buttonsScreen(s, [](backend::LocalBackend& b) {
             b.setRouteRule(QStringLiteral("/query#QueryLayout"), backend::RouteRule::forceStatus(500));
         });
     }},
};

}  // namespace

const std::vector<ShotState>& setupButtonsShots() { return kButtonsShots; }

}  // namespace corvane::shots
