#pragma once

#include "models/core/main_view.h"

#include <QSize>

namespace corvane::screens {

// What decides which regions of the frame show.
struct MainFrameInputs {
    QSize window;
    bool touchLook = false;
    bool simpleMode = false;
    models::MainView view = models::MainView::classic;
    bool historyPaneShown = false;
    bool roomCardsOnMain = false;
    bool hasIncoming = false;
    bool roomPicked = false;
};

// Which regions may show (a region shows when it may and something fills it).
struct MainFrameRegions {
    bool viewToggle = false;
    bool historyButton = false;
    bool miniButton = false;
    bool banner = false;
    bool roomBand = false;
    bool strip = false;
    bool actions = false;
    bool historyPane = false;

    friend bool operator==(const MainFrameRegions&, const MainFrameRegions&) = default;
};

// The view toggle needs 600 wide and no simple mode; the history pane fits at
// 1000 by 500; the strip needs 500 high; actions show in the classic view or
// with a room picked.
MainFrameRegions mainFrameRegions(const MainFrameInputs& inputs);

}  // namespace corvane::screens
