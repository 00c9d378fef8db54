#pragma once

// Mounts the main screen's view parts into its frame and keeps them in step with
// the screen's state: the view toggle, the history pane button and the mini chip
// in the header, the recent signals strip, the pager of views, the history pane,
// and the compact panel over the whole screen while the mini window shows.

#include <QObject>
#include <QPointer>

#include "models/signals/signal_notification.h"
#include "screens/main/desktop/compact_panel_host.h"
#include "screens/main/desktop/desktop_intents.h"
#include "screens/main/views/floor/plan_hosting.h"
#include "screens/main/views/view_area.h"
#include "screens/main/views/view_modes.h"

#include <functional>
#include <memory>
#include <optional>

namespace corvane::widgets {
class RecentSignalsStrip;
}
namespace corvane::services {
class FloorPeople;
class PresenceStore;
}  // namespace corvane::services

namespace corvane::services {
class ArrivalsDesk;
}  // namespace corvane::services

namespace corvane::screens {

class BoardPane;
class CompactPanelHost;
class DesktopIntents;
class HistoryPaneButton;
class HistoryPaneColumn;
class MainRooms;
class MainShell;
class MiniButton;
class ModeToggle;
class PlanHosting;
class ViewArea;
class ViewModes;
class HeaderSwipe;

// What the views wire to besides the shell: the parts mounted before them, the
// board (mounted after them, so reached when used) and the frame's regions.
struct MainViewsParts {
    MainRooms& rooms;
    services::ArrivalsDesk& incoming;
    std::function<BoardPane*()> board;
    // Shows and hides the frame's regions again (the history pane's follows the views).
    std::function<void()> refreshFrame;
};

class MainViewsMount final : public QObject {
    Q_OBJECT

public:
    MainViewsMount(MainShell& shell, MainViewsParts parts);
    ~MainViewsMount() override;

    ViewModes& modes() const { return *_modes; }
    PlanHosting& hosting() const { return *_hosting; }
    DesktopIntents& desktop() const { return *_desktop; }
    ViewArea* area() const { return _area; }
    HistoryPaneColumn* paneColumn() const { return _paneColumn; }
    ModeToggle* toggle() const { return _toggle; }
    HistoryPaneButton* paneButton() const { return _paneButton; }
    MiniButton* miniButton() const { return _miniButton; }
    widgets::RecentSignalsStrip* strip() const { return _strip; }
    CompactPanelHost* compactPanel() const { return _compact; }

    // Sizes and visibility follow the window. The parts live as long as the screen
    // (its slots own them).
    void relayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The parts' deps, one builder each.
    PlanHostingDeps _hostingDeps();
    ViewModesDeps _modesDeps();
    ViewAreaParts _areaParts();
    DesktopIntentsDeps _desktopDeps();
    CompactPanelHostDeps _panelDeps();
    // The constructor's steps, in order.
    void _mountHosting();
    void _mountArea();
    void _mountHeaderItems();
    void _mountStrip();
    void _mountDesktop();
    void _attachIncoming();
    void _follow();

    void _applyDeviceOptions();
    // The floor plan, then the staff register, from the account.
    void _reloadFloor();
    void _refreshHeader();
    void _refreshPanel();
    // Slots delete what is mounted over a part: the pointer goes with it.
    template <typename Part>
    void _forgetWhenGone(Part*& part) {
        connect(part, &QObject::destroyed, this, [&part] { part = nullptr; });
    }

    MainShell& _shell;
    MainViewsParts _parts;
    // The screen as a widget: its size, and its resizes.
    QWidget& _widget;
    ViewModes* _modes;
    PlanHosting* _hosting;
    DesktopIntents* _desktop;
    ViewArea* _area = nullptr;
    HistoryPaneColumn* _paneColumn = nullptr;
    ModeToggle* _toggle = nullptr;
    HistoryPaneButton* _paneButton = nullptr;
    MiniButton* _miniButton = nullptr;
    widgets::RecentSignalsStrip* _strip = nullptr;
    CompactPanelHost* _compact = nullptr;
    HeaderSwipe* _swipe = nullptr;
    bool _floorLoaded = false;
    // The incoming page when it is an emergency.
    std::function<std::optional<models::NotifySignalBroadcasted>()> _emergencyNow;
};

}  // namespace corvane::screens
