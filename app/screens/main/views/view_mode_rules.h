#pragma once

// The arithmetic of the main screen's views: their order, the pre-build delays,
// the toggle's sizes by window, the header swipe and the history pane's bounds.
// Pure functions, so the rules are tested without widgets.

#include "models/core/main_view.h"

#include <QSizeF>
#include <QString>

#include <array>
#include <chrono>
#include <optional>

namespace corvane::screens {

using models::MainView;

// The pager's pages, in this order.
inline constexpr std::array<MainView, 5> kMainViews{MainView::classic, MainView::plan, MainView::list,
                                                    MainView::history, MainView::cards};

int viewIndex(MainView view);
// The view at a page index, clamped to the five pages.
MainView viewAt(int index);
// "Classic", "Floor plan", …: the setup screen names the views too.
using models::viewWord;

// How long an inactive page waits before building itself: the likely next views first.
std::chrono::milliseconds prebuildDelay(MainView view);

// Switching to this view closes an open room-state picker.
bool switchClosesPicker(MainView view, bool roomCardsOnMain);

struct ToggleMetrics {
    bool showsWord = false;
    int wordPixelSize = 14;
    int iconPixelSize = 22;
    int minWidth = 44;
    int minHeight = 26;  // 0: no minimum
};
ToggleMetrics toggleMetrics(QSizeF window);
// The header shows the toggle only on wide enough windows outside simple mode.
bool toggleShown(QSizeF window, bool simpleMode);

// A flick slower than this on the header bar is not a swipe.
inline constexpr double kSwipeMinSpeed = 250.0;
// The view a header swipe asks for; none when it changes nothing. A positive
// velocity is a rightward swipe (back one view).
std::optional<MainView> swipeTarget(MainView current, double velocityX, bool fromToggle, bool simpleMode);

inline constexpr double kHistoryPaneMinWidth = 260.0;
inline constexpr double kHistoryPaneDefaultWidth = 340.0;
inline constexpr double kHistoryPaneHandleWidth = 12.0;

bool isShortWindow(QSizeF window);
bool historyPaneFits(QSizeF window);
bool historyPaneOn(bool shown, QSizeF window, MainView view);
double historyPaneMax(QSizeF window);
// The stored width within 260 and half the window.
double historyPaneSpan(double width, QSizeF window);
// The width after a drag of the handle by `deltaX`: dragging left widens.
double draggedPaneWidth(double span, double deltaX, QSizeF window);
// The header's pane button shows its words on very wide windows only.
bool paneButtonShowsWords(QSizeF window);

}  // namespace corvane::screens
