#include "screens/main/board/first_run_offer.h"

#include "models/layout/starter_merge.h"
#include "services/device/device_store.h"
#include "services/page/page_ops.h"
#include "services/page/page_service.h"
#include "services/starters/starter_applier.h"
#include "ui/overlay_hold.h"
#include "ui/snack_bar_messenger.h"

namespace corvane::screens {

using namespace std::chrono_literals;

FirstRunOffer::FirstRunOffer(FirstRunDeps deps, QObject* parent) : QObject(parent), _deps(std::move(deps)) {
    Q_ASSERT(_deps.page && _deps.prefs);
}

FirstRunOffer::~FirstRunOffer() { _life.end(); }

bool FirstRunOffer::_alive() const { return !_deps.shown || _deps.shown(); }

void FirstRunOffer::_note(const QString& text) {
    emit noted(text);
    if (!_deps.messenger) return;
    ui::SnackBar bar;
    bar.text = text;
    bar.duration = 8s;
    _deps.messenger->hideCurrent();
    _deps.messenger->show(std::move(bar));
}

QCoro::Task<void> FirstRunOffer::maybeOfferFirstRun(models::Layout layout) {
    if (_firstRunOffered || !models::isUntouchedDefaultBoard(layout)) co_return;
    if (!_deps.canApplyStarter || !_deps.canApplyStarter()) co_return;
    _firstRunOffered = true;
    const platform::LifeWatch life = _life.watch();
    services::DeviceStore device(*_deps.prefs);
    const bool offered = co_await device.firstRunOffered();
    if (!life.alive() || offered) co_return;

    services::SignalRPageService* page = _deps.page;
    const std::optional<models::FloorPlan> plan = co_await page->settingsLayouts().floorPlanChecked();
    if (!life.alive() || !_alive() || !plan || !plan->elements().isEmpty()) co_return;

    if (!_deps.ask) co_return;
    const auto ask = _deps.ask;
    std::optional<models::FirstRunChoice> choice;
    while (true) {
        const models::ThemePack pack = _deps.themePack ? _deps.themePack() : models::ThemePack::classicDim;
        const int holdsBefore = _deps.hold ? _deps.hold->holds() : 0;
        choice = co_await ask(models::themePackFamily(pack));
        if (!life.alive()) co_return;
        // An emergency that began while it was asked closed it unanswered: it is asked
        // again once the emergency ends.
        if (choice || !_deps.hold || _deps.hold->holds() == holdsBefore) break;
        // Named locals: GCC 12 miscompiled temporaries in a co_awaited call's arguments.
        const QPointer<ui::OverlayHold> hold = _deps.hold;
        // The wait ends with this offer too; whether it lives afterwards is asked of `life`.
        QObject* const waiter = this;
        const bool free = co_await ui::OverlayHold::whenFree(hold, waiter);
        if (!free || !life.alive() || !_alive()) co_return;
    }
    // Once per device, whatever the answer; marked once answered, so an offer that
    // closed unanswered comes again.
    const platform::PrefStatus marked = co_await device.setFirstRunOffered();
    (void)marked;
    if (!life.alive() || !choice || !_alive()) co_return;
    co_await applyFirstRun(*choice);
}

QCoro::Task<void> FirstRunOffer::applyFirstRun(models::FirstRunChoice choice) {
    const platform::LifeWatch life = _life.watch();
    const models::StarterSet starter = choice.set();
    services::SignalRPageService* page = _deps.page;
    services::UserAction counted =
        page->userActions().start(QStringLiteral("Starter set ") + models::StarterKindInfo::label(choice.kind));
    const std::optional<models::Layout> board = co_await page->layouts().mainLayout();
    if (!life.alive() || !_alive()) co_return;
    if (!board || !models::isUntouchedDefaultBoard(*board)) {
        _note(kChangedElsewhere);
        co_return;
    }
    const models::StarterMerge merge = models::mergeStarter(models::StarterMode::replace, starter, *board);
    bool replaced = false;
    if (!merge.refusal) {
        // Named locals: GCC 12 leaks a co_await temporary when the statement throws.
        const QString layoutId = board->layoutId();
        const QList<models::LayoutItemSet> sets = merge.itemSets;
        replaced = co_await page->layouts().replaceLayoutItemSets(counted.pass(), layoutId, sets);
        if (!life.alive()) co_return;
    }
    if (!replaced) {
        _note(kSetupFailed);
        co_return;
    }
    services::SettingsOps ops = services::settingsOpsOf(*page, counted.pass());
    const bool extrasFailed = co_await services::applyStarterExtras(std::move(ops), starter);
    if (!life.alive() || !_alive()) co_return;

    const models::ThemePack pack = _deps.themePack ? _deps.themePack() : models::ThemePack::classicDim;
    const models::SoundPack family = models::StarterKindInfo::family(choice.kind);
    if (models::themePackFamily(pack) != family && _deps.setPack) _deps.setPack(models::packForFamily(pack, family));
    if (_deps.reloadSettings) {
        const auto reload = _deps.reloadSettings;
        co_await reload();
        if (!life.alive() || !_alive()) co_return;
    }
    if (_deps.reloadLayout) {
        const auto reload = _deps.reloadLayout;
        co_await reload();
        if (!life.alive() || !_alive()) co_return;
    }
    const QString kind = models::StarterKindInfo::label(choice.kind);
    _note(extrasFailed ? QStringLiteral("Your buttons are set up as a %1, but the room states, lists or floor plan did "
                                        "not all save. Setup, Get started can redo it.")
                             .arg(kind)
                       : QStringLiteral("You are set up as a %1: buttons, rooms, states and a floor plan. Change "
                                        "anything in Setup.")
                             .arg(kind));
}

}  // namespace corvane::screens
