/*
 * Holds the view shown, the picked room and the history pane's state, and announces changes by
 * signals. A switch asked for here goes through setMainView, which moves the pager with syncPager;
 * a drag goes the other way, from pageChanged into setMainView with fromPager set. The pager's
 * jumps emit nothing, so the two do not call each other in a loop. State changes and signals come
 * before the first wait; storing and reloading follow.
 */
#include "screens/main/views/view_modes.h"

#include "platform/unawaited_task.h"
#include "screens/main/shell/main_log.h"
#include "screens/main/views/view_mode_rules.h"
#include "screens/main/views/view_pager.h"
#include "services/device/device_options_service.h"
#include "services/device/main_screen_store.h"

#include <QLoggingCategory>
#include <QTimer>

namespace corvane::screens {

using models::MainView;

ViewModes::ViewModes(ViewModesDeps deps, QObject* parent) : QObject(parent), _deps(std::move(deps)) {}

ViewModes::~ViewModes() = default;

QSizeF ViewModes::_window() const { return _deps.windowSize ? _deps.windowSize() : QSizeF(); }

void ViewModes::setSimpleMode(bool on) {
    if (_simpleMode == on) return;
    _simpleMode = on;
    if (_viewPager) _viewPager->setScrollable(!on && _mainView != MainView::plan);
    emit simpleModeChanged(on);
}

void ViewModes::setPickedRoom(std::optional<QString> room) {
    if (_pickedRoom == room) return;
    _pickedRoom = std::move(room);
    emit pickedRoomChanged();
}

void ViewModes::applyStored(MainView view, bool paneShown, double paneWidth) {
    // Set directly and not through setMainView, so start-up values are neither written back nor
    // cause a floor reload. Simple mode has to be set before this call to force classic here.
    _mainView = _simpleMode ? MainView::classic : view;
    _historyPaneShown = paneShown;
    _historyPaneWidth = paneWidth;
    syncPager(_mainView);
    emit mainViewChanged(_mainView);
    emit historyPaneChanged();
}

QCoro::Task<void> ViewModes::setMainView(MainView view, bool fromPager) {
    if (view == _mainView || (_simpleMode && view != MainView::classic)) co_return;
    _mainView = view;
    if (switchClosesPicker(view, _roomCardsOnMain) && _pickedRoom) {
        _pickedRoom.reset();
        emit pickedRoomChanged();
    }
    if (_viewPager) _viewPager->setScrollable(!_simpleMode && view != MainView::plan);
    emit mainViewChanged(view);
    if (!fromPager) syncPager(view);
    // Taken before the first wait: this object may be destroyed while the write runs, and after it
    // no member may be touched until the check below.
    const platform::LifeWatch life = _life.watch();
    if (_deps.prefs) {
        services::MainScreenStore store(*_deps.prefs);
        ++_viewWrites;
        const services::MainScreenStore::Status status = co_await store.setMainView(view);
        if (!status) qCWarning(lcViews) << "The chosen view was not stored:" << status.error().message;
    }
    if (!life.alive()) co_return;
    if ((view == MainView::plan || view == MainView::list) && _deps.reloadFloor) {
        // The copy lives in this coroutine's frame, so the function and its captures last through
        // the wait even if _deps goes.
        auto reload = _deps.reloadFloor;
        co_await reload();
    }
}

void ViewModes::attachPager(ViewPager* pager) {
    _viewPager = pager;
    if (!pager) return;
    pager->setScrollable(!_simpleMode && _mainView != MainView::plan);
    // The index is read through viewAt, so the pages must be added in the order of kMainViews.
    connect(pager, &ViewPager::pageChanged, this, [this](int index) {
        platform::startUnawaited(setMainView(viewAt(index), true), QStringLiteral("view modes: setMainView"));
    });
    syncPager(_mainView);
}

void ViewModes::syncPager(MainView view) {
    if (!_viewPager) return;
    if (_viewPager->currentPage() != viewIndex(view)) _viewPager->jumpTo(viewIndex(view));
    if (_viewPager->attached()) return;
    // Not laid out yet: after the next turn, follow the view shown then.
    QPointer<ViewPager> pager = _viewPager;
    QPointer<ViewModes> self(this);
    QTimer::singleShot(0, this, [self, pager] {
        if (!self || !pager) return;
        // Reads the view again, since it may have changed after the timer was set.
        const int want = viewIndex(self->_mainView);
        if (pager->currentPage() != want) pager->jumpTo(want);
    });
}

void ViewModes::openBoard() {
    if (_simpleMode) {
        if (_deps.pushBoardScreen) _deps.pushBoardScreen();
        return;
    }
    platform::startUnawaited(setMainView(MainView::history), QStringLiteral("view modes: setMainView"));
}

void ViewModes::onBandSwipe(double velocityX) {
    if (const auto target = swipeTarget(_mainView, velocityX, _swipeFromToggle, _simpleMode))
        platform::startUnawaited(setMainView(*target), QStringLiteral("view modes: setMainView"));
}

bool ViewModes::historyPaneFits() const { return screens::historyPaneFits(_window()); }

bool ViewModes::historyPaneOn() const { return screens::historyPaneOn(_historyPaneShown, _window(), _mainView); }

double ViewModes::historyPaneSpan() const { return screens::historyPaneSpan(_historyPaneWidth, _window()); }

QCoro::Task<void> ViewModes::setHistoryPane(bool on) {
    // Comes before the test for no change: with the flag already on in a window too small for the
    // pane, asking again still opens the board.
    if (on && !historyPaneFits()) {
        openBoard();
        co_return;
    }
    if (on == _historyPaneShown) co_return;
    _historyPaneShown = on;
    emit historyPaneChanged();
    if (!_deps.deviceOptions) co_return;
    // After the wait only the local status is read, so no life check is needed here.
    const services::MainScreenStore::Status status =
        co_await _deps.deviceOptions->set(&models::DeviceOptions::historyPaneShown, on);
    if (!status) qCWarning(lcViews) << "The history pane choice was not stored:" << status.error().message;
}

void ViewModes::dragHistoryPane(double deltaX) {
    // Starts from the bounded span, not the stored width: with 700 stored in a window of 1000, a
    // drag by 10 gives 490 at once, where 700 - 10 would still be cut to 500.
    _historyPaneWidth = draggedPaneWidth(historyPaneSpan(), deltaX, _window());
    emit historyPaneChanged();
}

QCoro::Task<void> ViewModes::endHistoryPaneDrag() {
    if (!_deps.deviceOptions) co_return;
    const double width = _historyPaneWidth;
    const services::MainScreenStore::Status status =
        co_await _deps.deviceOptions->set(&models::DeviceOptions::historyPaneWidth, width);
    if (!status) qCWarning(lcViews) << "The history pane width was not stored:" << status.error().message;
}

}  // namespace corvane::screens
