#pragma once

// The text a page is shown with on the banner and the takeover. Page text comes
// from other devices and the network, so it is made safe to measure and draw
// first: bounded in length, with broken or layout-hijacking characters removed.

#include "models/signals/signal_notification.h"

#include <QString>

namespace corvane::models {

// Longer text is cut: no banner shows more, and measuring stays cheap.
inline constexpr qsizetype kMaxDisplayChars = 1000;

// Lone surrogates become U+FFFD; control characters and line or paragraph
// separators become blanks; direction overrides, embeddings and isolates and
// noncharacters are dropped (plain direction marks stay); blank runs collapse
// and the ends are trimmed. Text longer than `maxChars` is cut at a character
// boundary and ends in "…".
QString safeDisplayText(const QString& text, qsizetype maxChars = kMaxDisplayChars);

// The page's message; when it is blank, its composed values joined with single
// blanks; when that is blank too, `fallback`. Always made safe.
QString signalDisplayText(const NotifySignalBroadcasted& page, const QString& fallback);

// The banner's text for an incoming page: "(incoming signal)" when it has none.
QString incomingBannerText(const NotifySignalBroadcasted& page);
// The takeover's text for an emergency page: "EMERGENCY" when it has none.
QString emergencyTakeoverText(const NotifySignalBroadcasted& page);
// What a screen reader hears where the focus goes when `page` replaced the page a
// control was answering: the new page's text, and that nothing was answered.
QString pageReplacedText(const NotifySignalBroadcasted& page, bool emergency);

}  // namespace corvane::models
