#pragma once

#include "screens/main/shell/main_slot.h"

#include <QSize>
#include <QWidget>

class QBoxLayout;
class QHBoxLayout;

namespace corvane::screens {

// Where the work area puts the action controls: beside the view, or under it.
struct WorkAreaPlacement {
    bool stacked = false;
    // The width of the actions column beside the view, or the height of the bar
    // under it.
    int actionsExtent = 0;
};

// Stacked when the window is taller than wide and either the touch look is on
// or the window is narrow; beside the view otherwise, 92 wide when narrow.
WorkAreaPlacement workAreaPlacement(QSize window, bool touchLook);

// The full frame of the main screen: the header bar on top, the body below it,
// the history pane to the right, bottom bars under everything. Each region is a
// slot that the part of the screen owning it fills.
class MainFrame final : public QWidget {
    Q_OBJECT

public:
    // The inner margin on every side.
    static constexpr int kMargin = 16;
    // The gap above the update notice.
    static constexpr int kNoticeGap = 16;

    explicit MainFrame(QWidget* parent = nullptr);

    // Header bar items, left to right, 8 apart.
    MainSlot* viewToggleSlot() const { return _viewToggle; }
    MainSlot* historyButtonSlot() const { return _historyButton; }
    MainSlot* miniButtonSlot() const { return _miniButton; }
    MainSlot* channelSwitcherSlot() const { return _channelSwitcher; }
    MainSlot* soundChipSlot() const { return _soundChip; }
    MainSlot* indicatorSlot() const { return _indicators; }
    MainSlot* settingsButtonSlot() const { return _settingsButton; }
    QWidget* headerBar() const { return _header; }

    // The body, top to bottom.
    MainSlot* bannerSlot() const { return _banner; }
    MainSlot* roomBandSlot() const { return _roomBand; }
    MainSlot* stripSlot() const { return _strip; }
    MainSlot* updateNoticeSlot() const { return _updateNotice; }
    MainSlot* viewSlot() const { return _view; }
    MainSlot* actionsSlot() const { return _actions; }
    // Right of everything above.
    MainSlot* historyPaneSlot() const { return _historyPane; }
    // Failure and undo bars, under the body.
    MainSlot* bottomBarsSlot() const { return _bottomBars; }

    // The touch look stacks the actions in portrait windows.
    void setTouchLook(bool touchLook);
    const WorkAreaPlacement& placement() const { return _placement; }

signals:
    void placementChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _place();

    QWidget* _header;
    MainSlot* _viewToggle;
    MainSlot* _historyButton;
    MainSlot* _miniButton;
    MainSlot* _channelSwitcher;
    MainSlot* _soundChip;
    MainSlot* _indicators;
    MainSlot* _settingsButton;
    MainSlot* _banner;
    MainSlot* _roomBand;
    MainSlot* _strip;
    MainSlot* _updateNotice;
    MainSlot* _view;
    MainSlot* _actions;
    MainSlot* _historyPane;
    MainSlot* _bottomBars;
    QBoxLayout* _workArea;
    bool _touchLook = false;
    WorkAreaPlacement _placement;
};

}  // namespace corvane::screens
