/*
 * Sorts diagnostic log lines into a fixed list of categories by looking for marker text, and
 * counts how many lines land in each. categoryCounts lays out a zero row for each name in
 * diagnosticCategories, then runs the text of each entry through categorise and raises the row
 * whose name equals the result. The two are tied together by string only, so a name that
 * categorise returns must be spelled exactly as in the list, or its lines are counted nowhere.
 */
#include "screens/network_health/diagnostic_categories.h"

namespace corvane::screens {
namespace {

bool startsWithAny(const QString& line, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes)
        if (line.startsWith(QLatin1String(prefix))) return true;
    return false;
}

}  // namespace

const QStringList& diagnosticCategories() {
    static const QStringList kCategories{QStringLiteral("Failures"),
                                         QStringLiteral("Peer keys"),
                                         QStringLiteral("Connection"),
                                         QStringLiteral("Registration"),
                                         QStringLiteral("Telemetry"),
                                         QStringLiteral("History seed"),
                                         QStringLiteral("Channels and layouts")};
    return kCategories;
}

// Failure markers are searched anywhere in the line and before the other rules, so "RegisterDevice
// FAILED" falls under Failures and not Registration. A line that no rule matches, an empty one
// included, ends in Connection.
QString categorise(const QString& line) {
    static const QString kCross = QString(QChar(0x274C));
    if (line.contains(QLatin1String("FAILED")) || line.contains(kCross) || line.contains(QLatin1String("EXPIRED")) ||
        line.contains(QLatin1String("error (skipped)")) || line.contains(QLatin1String("skipped (error)")))
        return QStringLiteral("Failures");
    if (line.contains(QLatin1String("unknownKeyId")) || line.contains(QLatin1String("unknownWireVersion")))
        return QStringLiteral("Peer keys");
    if (startsWithAny(line, {"RegisterDevice", "SignInDevice", "Device registration", "Device already registered"}))
        return QStringLiteral("Registration");
    if (line.startsWith(QLatin1String("telemetry"))) return QStringLiteral("Telemetry");
    if (line.startsWith(QLatin1String("reconnect re-seed"))) return QStringLiteral("History seed");
    if (startsWithAny(line, {"mainLayout", "emergencyLayout", "layoutForChannel", "channelItems skipped",
                             "querySignalList skipped", "Loaded "}))
        return QStringLiteral("Channels and layouts");
    return QStringLiteral("Connection");
}

QList<QPair<QString, int>> categoryCounts(const QList<services::DiagnosticLogEntry>& entries) {
    QList<QPair<QString, int>> counts;
    // Seeding before counting fixes the row order and keeps categories without lines in the
    // result, so the chart's rows do not move.
    for (const QString& name : diagnosticCategories()) counts.append({name, 0});
    for (const services::DiagnosticLogEntry& entry : entries) {
        const QString category = categorise(entry.text);
        for (auto& count : counts)
            if (count.first == category) ++count.second;
    }
    return counts;
}

}  // namespace corvane::screens
