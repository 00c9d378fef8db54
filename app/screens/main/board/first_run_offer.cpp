#include "screens/main/board/first_run_offer.h"

#include "models/layout/starter_merge.h"
#include "platform/preferences/preference_store.h"
#include "services/device/device_store.h"
#include "services/page/page_ops.h"
#include "services/page/page_service.h"
#include "services/starters/starter_applier.h"
#include "ui/overlay_hold.h"
#include "ui/snack_bar_messenger.h"

#include <QPointer>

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

namespace {

// The board's columns and the labels of their buttons: what a starter wrote, told apart
// from any change made to it since.
QString boardKeyOf(const QList<models::LayoutItemSet>& sets) {
    QStringList columns;
    for (const models::LayoutItemSet& set : sets) {
        QStringList labels{set.name()};
        for (const models::LayoutItem& item : set.items()) labels << item.value();
        columns << labels.join(QChar(0x1f));
    }
    return columns.join(QChar(0x1e));
}

// How the account's part of a first-run starter ended.
struct StarterApplied {
    // The board was no longer the stock one, or was not read: nothing was written.
    bool changedElsewhere = false;
    bool boardWritten = false;
    bool extrasFailed = false;
    // A closing session cut it short, and named it.
    bool cut = false;
};

// The account's part of the starter, counted from the click by `counted`: the board, then
// everything beside it. It holds only the session's service, so it goes on to its last
// write whatever the screen does; a closing session lets it end (bounded) or names it.
// Once the board is written and until the rest is, this device keeps the starter as
// unfinished, so a quit or sign-out that cuts the rest has the next start offer it again.
// The board may also be the one an unfinished starter left (`unfinishedKey`).
// A plain function: a coroutine lambda's captures die at its first suspension.
QCoro::Task<StarterApplied> applyStarterAccount(QPointer<services::SignalRPageService> page,
                                                CORVANE_HELD services::UserAction& counted, models::StarterSet starter,
                                                QPointer<platform::PreferenceStore> prefs, QString kind,
                                                std::optional<QString> unfinishedKey) {
    StarterApplied applied;
    std::optional<models::Layout> board;
    if (page) board = co_await page->layouts().mainLayout();
    applied.cut = !counted.counted();
    if (applied.cut) co_return applied;
    const bool leftUnfinished = board && unfinishedKey && boardKeyOf(board->itemSets()) == *unfinishedKey;
    if (!board || (!models::isUntouchedDefaultBoard(*board) && !leftUnfinished)) {
        // Nothing was asked of the account: nothing to name.
        applied.changedElsewhere = true;
        counted.release();
        co_return applied;
    }
    const models::StarterMerge merge = models::mergeStarter(models::StarterMode::replace, starter, *board);
    // Finishing a starter whose buttons the board holds already: only the rest is written.
    const bool buttonsThere = leftUnfinished && merge.refusal == models::StarterMergeRefusal::nothingToAdd;
    if (merge.refusal && !buttonsThere) {
        // Refused here: nothing was sent.
        counted.giveUp(services::GiveUpReason::declined);
        co_return applied;
    }
    // Buttons already as the starter has them are not written again.
    const QString writtenKey = boardKeyOf(buttonsThere ? board->itemSets() : merge.itemSets);
    if (page && (buttonsThere || writtenKey == boardKeyOf(board->itemSets()))) {
        applied.boardWritten = true;
    } else if (page) {
        const QString layoutId = board->layoutId();
        const QList<models::LayoutItemSet> sets = merge.itemSets;
        QCoro::Task<bool> writing = page->layouts().replaceLayoutItemSets(counted.pass(), layoutId, sets);
        applied.boardWritten = co_await std::move(writing);
        applied.cut = !counted.counted();
        if (applied.cut) co_return applied;
    }
    if (applied.boardWritten && prefs) {
        services::DeviceStore device(*prefs);
        services::MainScreenStore::UnfinishedStarter unfinished{kind, writtenKey};
        const platform::PrefStatus kept = co_await device.setUnfinishedStarter(std::move(unfinished));
        (void)kept;
    }
    if (!applied.boardWritten) {
        counted.giveUp(services::GiveUpReason::refused);
        co_return applied;
    }
    const QString name = counted.pass().action();
    counted.retell(name + QStringLiteral(": the buttons written, the rooms, states, replies and plan not yet"));
    if (page) {
        services::SettingsOps ops = services::settingsOpsOf(*page, counted.pass());
        QCoro::Task<bool> extras = services::applyStarterExtras(std::move(ops), starter);
        applied.extrasFailed = co_await std::move(extras);
        applied.cut = !counted.counted();
        if (applied.cut) co_return applied;
    } else {
        applied.extrasFailed = true;
    }
    if (applied.extrasFailed) {
        counted.retell(name + QStringLiteral(": the buttons written, not all of the rooms, states, replies and plan"));
        counted.giveUp(services::GiveUpReason::refused);
    }
    co_return applied;
}

}  // namespace

QCoro::Task<void> FirstRunOffer::maybeOfferFirstRun(models::Layout layout) {
    if (_firstRunOffered) co_return;
    if (!_deps.canApplyStarter || !_deps.canApplyStarter()) co_return;
    if (!models::isUntouchedDefaultBoard(layout)) {
        co_await _offerToFinish(std::move(layout));
        co_return;
    }
    _firstRunOffered = true;
    const platform::LifeWatch life = _life.watch();
    services::DeviceStore device(*_deps.prefs);
    const bool offered = co_await device.firstRunOffered();
    if (!life.alive() || offered) co_return;

    services::SignalRPageService* page = _deps.page;
    const std::optional<models::FloorPlan> plan = co_await page->settingsLayouts().floorPlanChecked();
    if (!life.alive() || !_alive() || !plan || !plan->elements().isEmpty()) co_return;
    co_await _askAndApply();
}

QCoro::Task<void> FirstRunOffer::_offerToFinish(models::Layout layout) {
    if (_finishChecked) co_return;
    _finishChecked = true;
    const platform::LifeWatch life = _life.watch();
    services::DeviceStore device(*_deps.prefs);
    const std::optional<services::MainScreenStore::UnfinishedStarter> unfinished = co_await device.unfinishedStarter();
    if (!life.alive() || !_alive() || !unfinished || _firstRunOffered) co_return;
    if (boardKeyOf(layout.itemSets()) != unfinished->boardKey) {
        // The buttons changed since: the starter is not finished over someone's work.
        const platform::PrefStatus cleared = co_await device.setUnfinishedStarter(std::nullopt);
        (void)cleared;
        co_return;
    }
    _firstRunOffered = true;
    _unfinishedKey = unfinished->boardKey;
    _note(kUnfinishedNote.arg(unfinished->name));
    co_await _askAndApply();
}

QCoro::Task<void> FirstRunOffer::_askAndApply() {
    const platform::LifeWatch life = _life.watch();
    services::DeviceStore device(*_deps.prefs);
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
        const QPointer<ui::OverlayHold> hold = _deps.hold;
        // The wait ends with this offer too; whether it lives afterwards is asked of `life`.
        QObject* const waiter = this;
        const bool free = co_await ui::OverlayHold::whenFree(hold, waiter);
        if (!free || !life.alive() || !_alive()) co_return;
    }
    if (!choice) {
        // Once per device, whatever the answer: "Not now" is an answer, to finishing too.
        const platform::PrefStatus marked = co_await device.setFirstRunOffered();
        (void)marked;
        // The offer (and the run's preferences with it) may have gone while it was marked.
        if (life.alive() && _unfinishedKey) {
            const platform::PrefStatus cleared = co_await device.setUnfinishedStarter(std::nullopt);
            (void)cleared;
        }
        co_return;
    }
    // A chosen starter marks the offer once its apply has ended.
    if (!_alive()) co_return;
    co_await applyFirstRun(*choice);
}

QCoro::Task<void> FirstRunOffer::applyFirstRun(models::FirstRunChoice choice) {
    const platform::LifeWatch life = _life.watch();
    const models::StarterSet starter = choice.set();
    const QPointer<services::SignalRPageService> page(_deps.page);
    // Guarded: a quit may take the run's preferences while the apply waits.
    const QPointer<platform::PreferenceStore> prefs(_deps.prefs);
    const QString kind = models::StarterKindInfo::label(choice.kind);
    // The user's action from the click that chose it, named for them.
    std::optional<services::UserAction> counted;
    if (page) counted = page->userActions().start(QStringLiteral("Starter set ") + kind);
    // No page service left: nothing is written, and the offer is made again.
    StarterApplied applied;
    applied.cut = true;
    if (counted) {
        QCoro::Task<StarterApplied> applying =
            applyStarterAccount(page, *counted, starter, prefs, kind, _unfinishedKey);
        applied = co_await std::move(applying);
    }
    // Made once its apply ended, whatever came of it; an apply a closing session cut
    // short (it named it) leaves the offer to be made again on the next start.
    if (!applied.cut && prefs) {
        services::DeviceStore device(*prefs);
        const platform::PrefStatus marked = co_await device.setFirstRunOffered();
        (void)marked;
        // All of it written: nothing is left to offer. Extras the account refused stay
        // unfinished, offered again on the next start.
        if (applied.boardWritten && !applied.extrasFailed && prefs) {
            services::DeviceStore finishing(*prefs);
            const platform::PrefStatus finished = co_await finishing.setUnfinishedStarter(std::nullopt);
            (void)finished;
        }
    }
    if (counted) counted->release();
    if (!life.alive() || !_alive()) co_return;
    if (applied.changedElsewhere) {
        _note(kChangedElsewhere);
        co_return;
    }
    if (!applied.boardWritten) {
        _note(kSetupFailed);
        co_return;
    }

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
    _note(applied.extrasFailed
              ? QStringLiteral("Your buttons are set up as a %1, but the room states, lists or floor plan did "
                               "not all save. Setup, Get started can redo it.")
                    .arg(kind)
              : QStringLiteral("You are set up as a %1: buttons, rooms, states and a floor plan. Change "
                               "anything in Setup.")
                    .arg(kind));
}

}  // namespace corvane::screens
