/*
 * Small helpers over signals: they gather the non-blank texts of composed items, tell whether a
 * signal came from a given device, and shorten an age to a single unit.
 */
#include "models/signals/signal_rules.h"

namespace corvane::models {

QStringList segmentValues(const QList<notifications::LayoutItem>& items) {
    QStringList out;
    for (const auto& item : items)
        if (!item.value().trimmed().isEmpty()) out.append(item.value());
    return out;
}

QString joinSegments(const QList<notifications::LayoutItem>& items) { return segmentValues(items).join(u' '); }

bool isOwnSignal(const SignalNotification& signal, const QString& deviceId) {
    const QString self = deviceId.trimmed().toLower();
    // A blank device id owns nothing; otherwise it would have to be compared with signals that
    // name no sender.
    if (self.isEmpty()) return false;
    const QString& origin = signal.originDeviceId().isEmpty() ? signal.createdOnDevice() : signal.originDeviceId();
    const QString sender = origin.trimmed().toLower();
    return !sender.isEmpty() && sender == self;
}

namespace notifications {

QString relativeAge(const std::optional<Timestamp>& at, const std::optional<Timestamp>& now) {
    if (!at) return {};
    const Timestamp reference = now.value_or(Timestamp::now());
    // A time after the reference is clamped to 0 and shows as "now". The divisions below truncate,
    // so 3599 seconds give "59m" and 7199 give "1h".
    const qint64 seconds = std::max<qint64>(0, at->microsTo(reference) / 1000000);
    if (seconds < 60) return QStringLiteral("now");
    if (seconds < 3600) return QString::number(seconds / 60) + u'm';
    if (seconds < 86400) return QString::number(seconds / 3600) + u'h';
    return QString::number(seconds / 86400) + u'd';
}

}  // namespace notifications

}  // namespace corvane::models
