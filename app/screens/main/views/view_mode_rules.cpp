/*
 * Turns window sizes, views and drag distances into the decisions of the main screen, such as page
 * positions, toggle sizes, swipe targets and pane widths. Nothing here keeps state between calls.
 * Page positions come from kMainViews, so a swipe and the pager agree on which view is next.
 */
#include "screens/main/views/view_mode_rules.h"

#include "ui/theme/text_styles.h"

#include <algorithm>
#include <cmath>

namespace corvane::screens {

int viewIndex(MainView view) {
    for (int i = 0; i < int(kMainViews.size()); ++i)
        if (kMainViews[size_t(i)] == view) return i;
    return 0;
}

MainView viewAt(int index) { return kMainViews[size_t(std::clamp(index, 0, int(kMainViews.size()) - 1))]; }

std::chrono::milliseconds prebuildDelay(MainView view) {
    // Pre-build order: plan, list, cards, history, classic.
    static constexpr std::array<MainView, 5> kOrder{MainView::plan, MainView::list, MainView::cards, MainView::history,
                                                    MainView::classic};
    int position = 0;
    for (int i = 0; i < int(kOrder.size()); ++i)
        if (kOrder[size_t(i)] == view) position = i;
    // Plan waits 2500 ms, cards at position 2 wait 2500 + 1600 = 4100 ms, and classic comes last
    // with 5700 ms.
    return std::chrono::milliseconds(2500 + 800 * position);
}

bool switchClosesPicker(MainView view, bool roomCardsOnMain) {
    return (view == MainView::classic && !roomCardsOnMain) || view == MainView::history;
}

ToggleMetrics toggleMetrics(QSizeF window) {
    ToggleMetrics m;
    m.showsWord = window.width() >= 1200;
    if (window.height() < 400)
        m.iconPixelSize = ui::textPixels(ui::TextStyle::body);
    else if (window.width() < 640)
        m.iconPixelSize = ui::textPixels(ui::TextStyle::title);
    else
        m.iconPixelSize = ui::textPixels(ui::TextStyle::heading);
    m.minWidth = window.width() < 800 ? 36 : 44;
    m.minHeight = 26;
    // Low windows drop both minimums, whatever the width rule gave: at 700 by 390 the 36 set above
    // becomes 0.
    if (window.height() < 400) {
        m.minWidth = 0;
        m.minHeight = 0;
    }
    return m;
}

bool toggleShown(QSizeF window, bool simpleMode) { return window.width() >= 600 && !simpleMode; }

std::optional<MainView> swipeTarget(MainView current, double velocityX, bool fromToggle, bool simpleMode) {
    if (simpleMode || fromToggle) return std::nullopt;
    if (std::abs(velocityX) < kSwipeMinSpeed) return std::nullopt;
    const int index = viewIndex(current);
    // From plan, at 1, a velocity of 300 gives 0, classic, and -300 gives 2, list. From classic,
    // 300 is clamped back to 0, which counts as no change.
    const int target = std::clamp(velocityX > 0 ? index - 1 : index + 1, 0, int(kMainViews.size()) - 1);
    if (target == index) return std::nullopt;
    return viewAt(target);
}

bool isShortWindow(QSizeF window) { return window.height() < 500; }

bool historyPaneFits(QSizeF window) { return window.width() >= 1000 && !isShortWindow(window); }

bool historyPaneOn(bool shown, QSizeF window, MainView view) {
    return shown && historyPaneFits(window) && view != MainView::history;
}

double historyPaneMax(QSizeF window) { return window.width() / 2; }

// A width of 700 in a window of 1000 gives 500; in a window of 400 the limit of 200 loses to the
// minimum and gives 260. std::clamp would not do, as its lower bound must not exceed the upper.
double historyPaneSpan(double width, QSizeF window) {
    // A window narrower than twice the minimum still gives the minimum.
    return std::max(kHistoryPaneMinWidth, std::min(width, historyPaneMax(window)));
}

double draggedPaneWidth(double span, double deltaX, QSizeF window) { return historyPaneSpan(span - deltaX, window); }

bool paneButtonShowsWords(QSizeF window) { return window.width() >= 1400; }

}  // namespace corvane::screens
