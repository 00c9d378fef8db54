#pragma once

// The main screen's choice of view: the view shown, the switch and what it
// closes, stores and reloads, the pager kept in step, the header swipe, the
// history pane's flag and width, and `openBoard`, the one way to the history.

#include "models/core/main_view.h"
#include "platform/life_token.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane::platform {
class PreferenceStore;
}
namespace corvane::services {
class DeviceOptionsService;
}

namespace corvane::screens {

class ViewPager;

struct ViewModesDeps {
    platform::PreferenceStore* prefs = nullptr;
    // The window's logical size, for the pane's fit and bounds.
    std::function<QSizeF()> windowSize;
    // Loads the floor plan and then the staff days (plan and list views).
    std::function<QCoro::Task<void>()> reloadFloor;
    // Simple mode's history: a board screen pushed on its own route.
    std::function<void()> pushBoardScreen;
    // Where the history pane's flag and width are kept; null: not kept.
    services::DeviceOptionsService* deviceOptions = nullptr;
};

class ViewModes final : public QObject {
    Q_OBJECT

public:
    explicit ViewModes(ViewModesDeps deps, QObject* parent = nullptr);
    ~ViewModes() override;

    models::MainView mainView() const { return _mainView; }
    bool simpleMode() const { return _simpleMode; }
    void setSimpleMode(bool on);
    bool roomCardsOnMain() const { return _roomCardsOnMain; }
    void setRoomCardsOnMain(bool on) { _roomCardsOnMain = on; }
    const std::optional<QString>& pickedRoom() const { return _pickedRoom; }
    void setPickedRoom(std::optional<QString> room);

    // The device settings' values at start-up (classic whenever simple mode is on).
    void applyStored(models::MainView view, bool paneShown, double paneWidth);

    // Switches views (simple mode keeps the classic one): closes the room picker where the
    // new view has none, keeps the pager in step, stores the view and, for the plan and the
    // list, reloads the floor.
    QCoro::Task<void> setMainView(models::MainView view, bool fromPager = false);
    // The pager's page follows the view; waits for the pager to be laid out when it is not yet.
    void attachPager(ViewPager* pager);
    void syncPager(models::MainView view);
    // Shows the recent pages: the history view, or in simple mode a board screen.
    void openBoard();

    // Header swipes: where the drag began, then its end with the horizontal velocity (px/s).
    void onBandSwipeStart(bool insideToggle) { _swipeFromToggle = insideToggle; }
    void onBandSwipe(double velocityX);
    bool swipeFromToggle() const { return _swipeFromToggle; }

    // History pane.
    bool historyPaneShown() const { return _historyPaneShown; }
    double historyPaneWidth() const { return _historyPaneWidth; }
    bool historyPaneFits() const;
    bool historyPaneOn() const;
    double historyPaneSpan() const;
    QCoro::Task<void> setHistoryPane(bool on);
    // A drag step of the handle; stored only when the drag ends.
    void dragHistoryPane(double deltaX);
    QCoro::Task<void> endHistoryPaneDrag();

    // How many writes of the view, the pane flag and the pane width were made.
    int viewWrites() const { return _viewWrites; }

signals:
    void mainViewChanged(corvane::models::MainView view);
    void pickedRoomChanged();
    void historyPaneChanged();
    void simpleModeChanged(bool on);

private:
    QSizeF _window() const;

    ViewModesDeps _deps;
    models::MainView _mainView = models::MainView::classic;
    bool _simpleMode = false;
    bool _roomCardsOnMain = false;
    std::optional<QString> _pickedRoom;
    bool _swipeFromToggle = false;
    bool _historyPaneShown = false;
    double _historyPaneWidth = 340;
    QPointer<ViewPager> _viewPager;
    int _viewWrites = 0;
    platform::LifeToken _life;
};

}  // namespace corvane::screens
