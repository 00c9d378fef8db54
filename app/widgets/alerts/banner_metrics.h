#pragma once

// Sizes of the banner strip by the window's size class, and the inputs that
// both incoming-banner layouts show.

#include <QSizeF>
#include <QString>

namespace corvane::widgets {

// From the window's logical size: short below 500 high, narrow below 600 wide,
// compact when either.
struct ScreenClass {
    bool isShort = false;
    bool narrow = false;

    static ScreenClass of(QSizeF windowSize);
    bool compact() const { return isShort || narrow; }
};

// Not compact: 140 in the classic view, 70 in the others; compact: 40.8 when
// short, else 84. Each leaves a margin of 12 for its lines.
double bannerHeight(ScreenClass screen, bool classicView);
// The compose text: 24 when short, else 30 when compact, else 44.
int bannerFontSize(ScreenClass screen);
// Lines of compose text without text: 1 when short, else 2.
int bannerMaxLines(ScreenClass screen);
// The compose hint: 14 when compact, else 20.
int bannerHintSize(ScreenClass screen);

// An Acknowledge control is offered for an emergency page always; for an
// ordinary one when it is itself a quick reply or when this screen
// acknowledges instead of offering quick replies.
bool acknowledgeOffered(bool emergency, bool replyPage, bool acknowledgeInsteadOfReplies);

// The compact banner's full row needs this much width.
inline constexpr double kCompactBannerWideWidth = 560;

// What an incoming banner shows of its page.
struct IncomingBannerState {
    QString text;  // safe display text (incomingBannerText)
    bool offerAcknowledge = false;
    bool ackBlocked = false;  // an acknowledgement is being sent or awaits its echo
    bool emergency = false;
    friend bool operator==(const IncomingBannerState&, const IncomingBannerState&) = default;
};

// The countdown bar's filled share: 1 minus the progress, clamped to 0..1.
double countdownFill(double progress);

}  // namespace corvane::widgets
