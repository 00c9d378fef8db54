/*
 * Turns the figures of the connection into words and a colour. networkVerdict picks a tone, a
 * headline and a detail line from the link state, using humanDuration for the time spans, and
 * verdictColour later maps the tone to a theme colour. Nothing here keeps state or reads a clock,
 * so equal inputs give equal results and the caller must supply spans that are already measured.
 */
#include "screens/network_health/network_verdict.h"

namespace corvane::screens {

using services::PageConnectionState;

// The idle tone leaves the switch and shares the final return with values outside the enum.
// Without a default label, a compiler that checks enum switches can point out a tone added later.
QColor verdictColour(VerdictTone tone, const ui::AppTheme& theme) {
    switch (tone) {
        case VerdictTone::good: return theme.status().ok;
        case VerdictTone::caution: return theme.status().caution;
        case VerdictTone::alert: return theme.status().bad;
        case VerdictTone::idle: break;
    }
    return theme.status().idle;
}

// Each unit is divided from the already truncated smaller one, and the first that fits is used.
// For example, 5,400,000 ms is 5400 seconds, then 90 minutes, then 1 hour, so the answer is "1
// hour" and the remaining half hour is dropped.
QString humanDuration(std::chrono::milliseconds duration) {
    const qint64 seconds = duration.count() / 1000;
    if (seconds < 60) return QString::number(seconds) + QStringLiteral(" seconds");
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return minutes == 1 ? QStringLiteral("1 minute") : QString::number(minutes) + QStringLiteral(" minutes");
    const qint64 hours = minutes / 60;
    if (hours < 24) return hours == 1 ? QStringLiteral("1 hour") : QString::number(hours) + QStringLiteral(" hours");
    const qint64 days = hours / 24;
    return days == 1 ? QStringLiteral("1 day") : QString::number(days) + QStringLiteral(" days");
}

QString connectionStateName(PageConnectionState state) {
    switch (state) {
        case PageConnectionState::idle: return QStringLiteral("idle");
        case PageConnectionState::connecting: return QStringLiteral("connecting");
        case PageConnectionState::connected: return QStringLiteral("connected");
        case PageConnectionState::reconnecting: return QStringLiteral("reconnecting");
        case PageConnectionState::disconnected: return QStringLiteral("disconnected");
        case PageConnectionState::failed: return QStringLiteral("failed");
    }
    return QStringLiteral("idle");
}

NetworkVerdict networkVerdict(const NetworkVerdictInputs& in) {
    // The phrases are put together before the state is known, and each case picks one. With 2
    // drops and an uptime of three hours, formB reads "Steady for 3 hours. 2 drops since the app
    // started."; an absent span reads "a moment".
    const QString drops =
        in.drops == 1 ? QStringLiteral("1 drop") : QString::number(in.drops) + QStringLiteral(" drops");
    const QString uptime = in.uptime ? humanDuration(*in.uptime) : QStringLiteral("a moment");
    const QString offline = in.offlineFor ? humanDuration(*in.offlineFor) : QStringLiteral("a moment");
    const QString formA = drops + QStringLiteral(" since the app started.");
    const QString formB = QStringLiteral("Steady for ") + uptime + QStringLiteral(". ") + formA;
    const QString formC = QStringLiteral("Offline for ") + offline + QStringLiteral(". ") + formA;

    switch (in.state) {
        case PageConnectionState::idle:
            return {VerdictTone::idle, QStringLiteral("This device has not connected yet."),
                    QStringLiteral("Nothing to report yet.")};
        case PageConnectionState::connecting:
            return {VerdictTone::caution, QStringLiteral("This device is connecting."), formA};
        case PageConnectionState::connected:
            // The level counts only while connected: 4 and above alerts, 1 and below is good, and
            // 2 or 3 falls through to the caution at the end of the case.
            if (in.level >= 4)
                return {VerdictTone::alert,
                        QStringLiteral("Your network keeps dropping this device. Signals may be delayed or missed."),
                        formB};
            if (in.level <= 1)
                return {VerdictTone::good, QStringLiteral("This device is connected and working normally."), formB};
            return {VerdictTone::caution,
                    QStringLiteral("Your network is dropping this device on and off. Signals are still arriving, but "
                                   "the connection is not steady."),
                    formB};
        case PageConnectionState::reconnecting:
            // A long outage raises the tone and also changes the detail from the drop count alone
            // to the offline time with the drop count.
            if (in.longOutage)
                return {VerdictTone::alert,
                        QStringLiteral("This device has lost its network. It cannot receive signals right now."),
                        formC};
            return {VerdictTone::caution,
                    QStringLiteral("This device is reconnecting. It may miss a signal for a moment."), formA};
        case PageConnectionState::disconnected:
        case PageConnectionState::failed:
            // Both ended states share this test. A live local network softens the alert to a
            // caution, and in the other states lanAlive has no effect.
            if (in.lanAlive)
                return {VerdictTone::caution,
                        QStringLiteral("The internet is down. Paging is still working on your local network."), formC};
            return {VerdictTone::alert,
                    QStringLiteral("This device is not connected. It cannot receive signals right now."), formC};
    }
    // Reached only with a value outside the enum; it gives the idle tone with empty texts.
    return {};
}

}  // namespace corvane::screens
