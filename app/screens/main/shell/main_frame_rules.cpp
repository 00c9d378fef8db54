/*
 * Decides which frame regions may show from one set of inputs, keeping nothing between calls.
 */
#include "screens/main/shell/main_frame_rules.h"

namespace corvane::screens {

namespace {

constexpr int kToggleMinWidth = 600;
constexpr int kPaneMinWidth = 1000;
constexpr int kPaneMinHeight = 500;
constexpr int kStripMinHeight = 500;

}  // namespace

MainFrameRegions mainFrameRegions(const MainFrameInputs& in) {
    using models::MainView;
    const bool history = in.view == MainView::history;
    const bool classic = in.view == MainView::classic;
    // Both limits are inclusive: 1000 by 500 fits, 999 by 500 does not.
    const bool paneFits = in.window.width() >= kPaneMinWidth && in.window.height() >= kPaneMinHeight;
    // The stored flag alone hides nothing: a window too narrow for the pane keeps the strip.
    const bool paneOn = in.historyPaneShown && paneFits && !history;
    MainFrameRegions out;
    out.viewToggle = in.window.width() >= kToggleMinWidth && !in.simpleMode;
    out.historyButton = paneFits && !history;
    out.miniButton = !in.touchLook;
    out.banner = !(history && !in.hasIncoming);
    out.roomBand = in.roomCardsOnMain && !in.hasIncoming && classic;
    // Outside the history view with the pane flag set, 1200 by 800 shows the pane and drops the
    // strip, while 900 by 800 keeps the strip.
    out.strip = in.window.height() >= kStripMinHeight && !history && !paneOn;
    out.actions = classic || in.roomPicked;
    out.historyPane = paneOn;
    return out;
}

}  // namespace corvane::screens
