/*
 * Stateless rules: the caller passes in what is shown and what was last good, and stores the
 * result itself. A finished load goes through decideShownLayout, and the stale flag it returns
 * leads boardAreaKind to the kept-copy area, whose line staleLineText words.
 */
#include "screens/main/board/main_layout_rules.h"

#include <algorithm>

namespace corvane::screens {

std::optional<QString> channelOrNone(const std::optional<QString>& id) {
    if (!id || id->isEmpty()) return std::nullopt;
    return id;
}

ShownLayout decideShownLayout(const std::optional<models::Layout>& loaded, models::Timestamp now,
                              const std::optional<QString>& requestedChannel, const ShownLayout& shown,
                              const ShownLayout& lastGood) {
    const std::optional<QString> requested = channelOrNone(requestedChannel);
    if (loaded) return ShownLayout{loaded, requested, now, false};
    // Both ids are normalised, so null and empty match. The old confirmation time is kept, so the
    // line shows when the copy was last confirmed.
    if (shown.layout && channelOrNone(shown.sendChannelId) == requested)
        return ShownLayout{shown.layout, requested, shown.confirmedAt, true};
    if (lastGood.layout) {
        const bool sameChannel = !requested || channelOrNone(lastGood.sendChannelId) == requested;
        // With no channel requested, a last good layout of channel A returns with A as its
        // channel, not with none.
        if (sameChannel) return ShownLayout{lastGood.layout, lastGood.sendChannelId, lastGood.confirmedAt, true};
    }
    return ShownLayout{};
}

std::chrono::seconds nextLayoutRetryDelay(std::chrono::seconds delay) {
    // From 20 s the waits run 40, 80, 160, then 300, since 320 is cut to the cap.
    return std::min(delay * 2, std::chrono::seconds(kLayoutRetryDelayCap));
}

BoardAreaKind boardAreaKind(bool hasLayout, bool layoutMissing, bool stale) {
    // The missing flag counts only while there is no layout.
    if (!hasLayout) return layoutMissing ? BoardAreaKind::failed : BoardAreaKind::loading;
    return stale ? BoardAreaKind::stale : BoardAreaKind::fresh;
}

QString staleLineText(bool refused, const std::optional<models::Timestamp>& confirmedAt) {
    QString line =
        refused ? QStringLiteral("This login can't use this practice any more. Showing the last confirmed buttons")
                : QStringLiteral("Showing the last confirmed buttons");
    if (confirmedAt) {
        const QTime t = confirmedAt->toLocalTime().time();
        // Both numbers are padded to two digits: 9:05 gives "09:05".
        line +=
            QStringLiteral(" · %1:%2").arg(t.hour(), 2, 10, QLatin1Char('0')).arg(t.minute(), 2, 10, QLatin1Char('0'));
    }
    return line;
}

}  // namespace corvane::screens
