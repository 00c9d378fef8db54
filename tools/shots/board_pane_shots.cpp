// The main screen's board pane in the states a backend brings about: the kept
// copy with its stale line, the load-error and refused cards, and the red
// failure bar of a page that was not sent. No backend is reached.

#include "platform/preferences/memory_preference_store.h"
#include "screens/main/board/board_pane.h"
#include "services/cloud/backend_refusal.h"
#include "services/delivery/delivery_coordinator.h"
#include "services/device/channel_choice_store.h"
#include "services/page/page_service.h"
#include "services/stores/layout_cache_store.h"
#include "shot_list.h"
#include "ui/snack_bar_messenger.h"

#include <QVBoxLayout>

namespace corvane::shots {
namespace {

// Stages a BoardPane in four backend outcomes and exports them as named shots. showPane first
// seeds in-memory preferences and the refusal record, because the pane reads its situation from
// them, then builds a signed-out page service and the pane over the same objects. It starts the
// pane and waits until the area page is no longer "loading", so the picture shows a settled
// outcome. The failure-bar state goes further: it selects two buttons, presses send and waits for
// the messenger.
const QString kChannel = QStringLiteral("c0000000-0000-4000-8000-0000000000a2");

// The list's size is read before the append, so positions count up from 0: Dr. Adams is 0, Dr.
// Baker 1.
models::LayoutItemSet setOf(const QString& name, const QStringList& labels) {
    QList<models::LayoutItem> items;
    for (const QString& label : labels) items.append(models::LayoutItem(label, items.size()));
    return models::LayoutItemSet(name, 1, QStringLiteral("white"), QStringLiteral("black"), QString(), items);
}

models::Layout officeLayout() {
    return models::Layout(
        QStringLiteral("layout-1"), QStringLiteral("acc"), QStringLiteral("Front desk"), true, false,
        {setOf(QStringLiteral("Who"), {QStringLiteral("Dr. Adams"), QStringLiteral("Dr. Baker"),
                                       QStringLiteral("Hygienist"), QStringLiteral("Assistant")}),
         setOf(QStringLiteral("What"), {QStringLiteral("Patient ready"), QStringLiteral("Please come"),
                                        QStringLiteral("Phone call"), QStringLiteral("Running late")}),
         setOf(QStringLiteral("Where"), {QStringLiteral("Room 1"), QStringLiteral("Room 2"), QStringLiteral("Room 3"),
                                         QStringLiteral("X-ray"), QStringLiteral("Front desk")})});
}

enum class PaneState { stale, loadError, refused, failureBar };

void showPane(ShotStage& stage, PaneState state) {
    auto* prefs = new platform::MemoryPreferenceStore;
    auto* refusal = new services::BackendRefusal;
    // Only the stale and failure-bar states get a chosen channel and a kept layout. The other two
    // start from empty preferences, so there is no copy to fall back on when the load fails.
    if (state != PaneState::loadError && state != PaneState::refused) {
        services::ChannelChoiceStore choices(*prefs);
        (void)QCoro::waitFor(choices.setSelectedChannels({kChannel}));
        // The layout is recorded under the same channel id that is chosen above and given to the
        // session below. The time is a constant, so what is stored does not change between runs.
        services::LayoutCacheStore(*prefs).recordSuccess(
            models::Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 14), QTime(8, 45))), officeLayout(), kChannel);
    }
    // Noted before the pane is built, so the refusal already stands when start() runs.
    if (state == PaneState::refused) refusal->noteBackendStatus(403);
    // Signed out: every load and send fails at once, without the network.
    auto* page = new services::SignalRPageService(std::make_unique<services::DeliveryCoordinator>(),
                                                  std::make_unique<services::Session>(), *prefs);
    page->session().applyAccountChannelIds(QStringLiteral("acc"), QString(), kChannel);

    screens::BoardPaneDeps deps;
    deps.layout.page = page;
    deps.layout.prefs = prefs;
    deps.layout.refusal = refusal;
    deps.send.page = page;
    deps.send.messenger = stage.messenger();
    auto* pane = new screens::BoardPane(deps);
    // Gone with the pane, after its controllers.
    page->setParent(pane);
    prefs->setParent(pane);
    refusal->setParent(pane);
    auto* frame = new QWidget;
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 12, 12, 12);
    column->addWidget(pane);
    stage.fill(frame);
    pane->start();
    // Tests for leaving "loading" rather than for one particular page, so the same wait serves all
    // four states.
    stage.waitUntil([pane] { return pane->areaPage() != QStringLiteral("loading"); });
    if (state == PaneState::failureBar) {
        // Sets count from 0, so 0 is Who and 2 is Where; What stays unselected. The labels must
        // match officeLayout().
        pane->select(0, QStringLiteral("Dr. Baker"), 1);
        pane->select(2, QStringLiteral("Room 2"), 1);
        pane->pressSend();
        // The send has already been pressed; waiting for the bar to be in place keeps a half-shown
        // bar out of the picture.
        stage.waitUntil([&stage] { return stage.messenger()->isInPlace(); });
    }
}

const std::vector<ShotState> kShots{
    {"board-pane-stale", [](ShotStage& s) { showPane(s, PaneState::stale); }},
    {"board-pane-load-error", [](ShotStage& s) { showPane(s, PaneState::loadError); }},
    {"board-pane-refused", [](ShotStage& s) { showPane(s, PaneState::refused); }},
    {"board-pane-failure-bar", [](ShotStage& s) { showPane(s, PaneState::failureBar); }},
};

}  // namespace

const std::vector<ShotState>& boardPaneShots() { return kShots; }

}  // namespace corvane::shots
