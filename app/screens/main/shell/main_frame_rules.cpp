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
    const bool paneFits = in.window.width() >= kPaneMinWidth && in.window.height() >= kPaneMinHeight;
    MainFrameRegions out;
    out.viewToggle = in.window.width() >= kToggleMinWidth && !in.simpleMode;
    out.historyButton = paneFits && !history;
    out.miniButton = !in.touchLook;
    out.banner = !(history && !in.hasIncoming);
    out.roomBand = in.roomCardsOnMain && !in.hasIncoming && classic;
    out.strip = in.window.height() >= kStripMinHeight && !history && !in.historyPaneShown;
    out.actions = classic || in.roomPicked;
    out.historyPane = in.historyPaneShown;
    return out;
}

}  // namespace corvane::screens
