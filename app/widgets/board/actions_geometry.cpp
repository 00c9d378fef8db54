/*
 * Divides a given width and height among up to three action buttons, side by side or one above the
 * other, and picks the arrangement and column width for a window. No state is kept between calls.
 * The column first tries to fit its buttons without scrolling, then pins the emergency button
 * below a scrolling part, and at very small heights lets everything scroll.
 */
#include "widgets/board/actions_geometry.h"

#include <algorithm>
#include <cmath>

namespace corvane::widgets {

namespace {

constexpr double kGap = 8;
constexpr double kSendHeight = 64;
constexpr double kClearHeight = 56;
constexpr double kEmergencyNatural = 90;
constexpr double kEmergencyMin = 56;

double usable(double value) { return std::isfinite(value) && value > 0 ? value : 0.0; }

}  // namespace

// With all three shown, a width of 300 gives the emergency button 88 (a third would be 100), two
// gaps of 8, and 98 each to Send and Clear, so the buttons start at 0, 106 and 212.
ActionsGeometry actionsBarLayout(double width, double height, bool showSend, bool emergencyShown) {
    const double w = usable(width);
    const double h = usable(height);
    ActionsGeometry out;
    const double emergency = emergencyShown ? std::max(0.0, std::min(w / 3, 88.0)) : 0.0;
    const double fixed = (showSend ? kGap : 0) + (emergencyShown ? kGap + emergency : 0);
    const double share = std::max(0.0, w - fixed) / (showSend ? 2 : 1);
    double x = 0;
    if (showSend) {
        out.send = QRectF(x, 0, share, h);
        x += share + kGap;
    }
    out.clear = QRectF(x, 0, share, h);
    x += share;
    if (emergencyShown) out.emergency = QRectF(x + kGap, 0, emergency, h);
    return out;
}

ActionsGeometry actionsColumnLayout(double width, double height, bool showSend, bool emergencyShown) {
    const double w = usable(width);
    ActionsGeometry out;
    // Stacks Send, Clear and the emergency button from `top` at the given heights.
    const auto stack = [&](double top, double send, double clear, double emergency) {
        double y = top;
        if (showSend) {
            out.send = QRectF(0, y, w, send);
            y += send + kGap;
        }
        out.clear = QRectF(0, y, w, clear);
        y += clear;
        if (emergencyShown) {
            out.emergency = QRectF(0, y + kGap, w, emergency);
            y += kGap + emergency;
        }
        return y;
    };
    if (!std::isfinite(height)) {
        stack(0, kSendHeight, kClearHeight, kEmergencyNatural);
        return out;
    }
    const double h = std::max(0.0, height);
    const double s = showSend ? kSendHeight : 0;
    const double gaps = kGap * ((showSend ? 1 : 0) + (emergencyShown ? 1 : 0));
    // The emergency button gets what the other two leave at their fixed heights, held within 56 to
    // 90. With all three, a height of 200 leaves it 64, and Send and Clear get 60 each; below 192
    // they no longer fit and something has to scroll.
    const double e = emergencyShown ? std::clamp(h - s - kClearHeight - gaps, kEmergencyMin, kEmergencyNatural) : 0.0;
    if (h - e - gaps >= s + kClearHeight) {
        const double share = (h - e - gaps) / (showSend ? 2 : 1);
        stack(0, share, share, e);
        return out;
    }
    if (h < (emergencyShown ? 112 : 48)) {
        const double content = stack(0, kSendHeight, kClearHeight, kEmergencyMin);
        out.scrollViewport = QRectF(0, 0, w, h);
        out.scrollContentHeight = content;
        return out;
    }
    // Send and Clear scroll above an emergency button that stays.
    const double viewport = h - (emergencyShown ? kGap + kEmergencyMin : 0);
    const bool keep = emergencyShown;
    // The stack lambda captures this flag by reference, so clearing it keeps the emergency button
    // out of the scrolled content; `keep` remembers to place it below. At a height of 150, 86
    // scroll and the button starts at 94.
    emergencyShown = false;
    const double content = stack(0, kSendHeight, kClearHeight, 0);
    if (keep) out.emergency = QRectF(0, viewport + kGap, w, kEmergencyMin);
    out.scrollViewport = QRectF(0, 0, w, viewport);
    out.scrollContentHeight = content;
    return out;
}

ActionsPlacement actionsPlacement(bool planOwnsActions, bool portrait, bool narrow, bool touchLook) {
    if (planOwnsActions) return ActionsPlacement::none;
    return portrait && (narrow || touchLook) ? ActionsPlacement::bar : ActionsPlacement::column;
}

double actionsColumnWidth(bool narrow) { return narrow ? 92 : 110; }

}  // namespace corvane::widgets
