// The main screen's views in the pager, the history pane, the compact panel
// and the recent signals strip.

#include "models/signals/seeded_signal.h"
#include "platform/preferences/memory_preference_store.h"
#include "screens/main/desktop/compact_panel_host.h"
#include "screens/main/desktop/compact_rows.h"
#include "screens/main/views/floor/plan_hosting.h"
#include "screens/main/views/mode_toggle.h"
#include "screens/main/views/view_area.h"
#include "screens/main/views/view_mode_rules.h"
#include "screens/main/views/view_modes.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/delivery/signal_store.h"
#include "shot_clock.h"
#include "shot_list.h"
#include "ui/theme/app_theme.h"
#include "widgets/compact_panel.h"
#include "widgets/recent_signals_strip.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane::shots {
namespace {

using models::MainView;
using screens::ViewModes;

// Builds shots of the main screen's views, the compact panel and the recent signals strip from
// sample data held in memory. Each entry in kShots pairs a name with a function that receives a
// ShotStage, creates its widgets and stores from scratch, and places the result on that stage.
// Preferences and modes are put in place before or just as the widgets start using them, so a shot
// opens in the requested state. Sample signals carry ages counted back from kShotNowMs, and the
// same shot clock goes to the widgets that take one.
models::NotifySignalBroadcasted samplePage(const QString& id, const QString& text, qint64 ageMs,
                                           const QString& fromDevice = {}) {
    models::SignalFields f;
    f.messageName = QStringLiteral("NotifySignalBroadcasted");
    f.signalId = id;
    f.channels = {QStringLiteral("front")};
    f.created = models::Timestamp::fromMSecs(kShotNowMs - ageMs);
    f.message = text;
    f.originDeviceId = fromDevice;
    return models::NotifySignalBroadcasted(f, id);
}

// A header with the toggle over the central area, in the given view.
void views(ShotStage& stage, MainView view, bool pane) {
    // The store, the modes and the hosting get the stage as parent, so they outlive this function
    // along with the widgets and lambdas that point at them.
    auto* prefs = new platform::MemoryPreferenceStore(&stage);
    // The size is passed as a callback that reads the stage when asked, so it captures the stage
    // by reference and relies on the stage outliving the modes.
    auto* modes =
        new ViewModes(screens::ViewModesDeps{prefs, [&stage] { return QSizeF(stage.size()); }, {}, {}}, &stage);
    screens::PlanHostingDeps hostingDeps;
    hostingDeps.now = shotNow;
    auto* hosting = new screens::PlanHosting(std::move(hostingDeps), &stage);
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 8);
    auto* toggle = new screens::ModeToggle(host);
    toggle->setWindowSize(QSizeF(stage.size()));
    header->addStretch();
    header->addWidget(toggle);
    header->addStretch();
    column->addLayout(header);
    screens::ViewAreaParts parts;
    // Both factories capture the hosting pointer by value, since the local variable is gone by the
    // time the area may call them. The previous widget is passed straight on to the hosting.
    parts.plan = [hosting](QWidget* previous) { return hosting->buildFloorPlanMain(previous); };
    parts.list = [hosting](QWidget* previous) { return hosting->buildRoomListMain(previous); };
    auto* body = new QHBoxLayout;
    body->setSpacing(0);
    // The area has stretch 1 and the pane column stretch 0, so spare width goes to the area and
    // the pane keeps the width it asks for.
    body->addWidget(new screens::ViewArea(*modes, parts, host), 1);
    body->addWidget(new screens::HistoryPaneColumn(*modes, {}, {}, host));
    column->addLayout(body, 1);
    // Connected before applyStored, because Qt does not replay signals: a view change announced
    // during that call would be lost on a toggle connected later.
    QObject::connect(modes, &ViewModes::mainViewChanged, toggle, &screens::ModeToggle::setView);
    modes->applyStored(view, pane, 380);
    stage.fill(host);
    stage.settle();
}

void compactPanel(ShotStage& stage) {
    const ui::AppStatus& colours = ui::classicDimTheme().status();
    widgets::CompactPanelContent content;
    content.status = screens::compactStatus(services::PageConnectionState::connected, 0, false, colours);
    // Rows differ only in id, text and delivery state; the sender, the "2m" age and the callback
    // that does nothing are shared.
    auto row = [](const QString& id, const QString& text, std::optional<models::CompactAckDelivery> d) {
        return widgets::CompactSignalRow{id, QStringLiteral("Front desk"), text, QStringLiteral("2m"), d, [] {}};
    };
    // Between them, the signal rows and the attempts show a row without a delivery state, one
    // sending and one failed.
    content.signalRows = {row("a", QStringLiteral("Room 2 Dr. Bo Exam"), std::nullopt),
                          row("b", QStringLiteral("Room 1 Help"), models::CompactAckDelivery::sending)};
    content.attempts = {row("c", QStringLiteral("Room 3 Ready"), models::CompactAckDelivery::failed)};
    content.sent = {{QStringLiteral("s"), QStringLiteral("Room 4 Ana Exam"), QStringLiteral("5m")}};
    content.badColour = colours.bad;
    // A factory rather than a widget, so a new label is made whenever the panel calls it.
    content.emergencyButton = [] { return new QLabel(QStringLiteral("\u271A")); };
    auto* panel = new widgets::CompactPanel;
    panel->setContent(content);
    stage.centre(panel, 360);
    panel->setFixedHeight(340);
}

// Seeds a store, writes the expanded flag, then builds the strip over both. The flag has to come
// first, so that it is there whenever the strip reads its preferences.
void recentStrip(ShotStage& stage, bool expanded) {
    auto* coordinator = new services::DeliveryCoordinator(&stage);
    auto* store = new services::SignalStore(
        coordinator, [] { return QStringLiteral("emergency"); }, &stage);
    // Ages are in milliseconds: 60000 is one minute, 600000 ten minutes and 3600000 one hour
    // before the shot clock.
    store->seed({models::SeededSignal(samplePage("1", QStringLiteral("Room 2 Dr. Bo Exam"), 60000), false, {}),
                 models::SeededSignal(samplePage("2", QStringLiteral("Room 1 Help"), 600000), true, "Desk"),
                 models::SeededSignal(samplePage("3", QStringLiteral("Ana is in"), 3600000), true, "Desk")});
    auto* prefs = new platform::MemoryPreferenceStore(&stage);
    (void)prefs->writeFlag(QString::fromLatin1(widgets::RecentSignalsStrip::kExpandedKey), expanded);
    widgets::StripChannels names{[](const QString&) { return true; },
                                 [](const QString&) { return QStringLiteral("Front"); }};
    auto* strip = new widgets::RecentSignalsStrip(store, names, {}, {}, models::StripTextSize::normal, prefs);
    strip->setClock(shotNow);
    // Leaves at least 40 of the stage's width free and stops growing at 900: a stage 800 wide
    // gives 760, one 1200 wide gives 900.
    stage.centre(strip, std::min(900, stage.width() - 40));
    stage.settle(300);
}

// A namespace-scope object, filled during static initialisation, so mainViewShots() is meant for
// callers that run once main has started. The lambdas capture nothing and take the stage as
// argument.
const std::vector<ShotState> kShots{
    {"view-classic", [](ShotStage& s) { views(s, MainView::classic, false); }},
    {"view-plan", [](ShotStage& s) { views(s, MainView::plan, false); }},
    {"view-list", [](ShotStage& s) { views(s, MainView::list, false); }},
    {"view-history", [](ShotStage& s) { views(s, MainView::history, false); }},
    {"view-cards", [](ShotStage& s) { views(s, MainView::cards, false); }},
    {"history-pane", [](ShotStage& s) { views(s, MainView::classic, true); }},
    {"compact-panel", compactPanel},
    {"recent-strip-collapsed", [](ShotStage& s) { recentStrip(s, false); }},
    {"recent-strip-expanded", [](ShotStage& s) { recentStrip(s, true); }},
};

}  // namespace

const std::vector<ShotState>& mainViewShots() { return kShots; }

}  // namespace corvane::shots
