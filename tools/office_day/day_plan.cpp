/*
 * Reads a run's command line into a DayPlan and holds the vocabulary of its fault schedule.
 * parsePlan starts from the defaults and overwrites them argument by argument; it hands the text
 * of a schedule to parseFaults, which looks each name up in the same table that faultName prints
 * from. Both parsers stop at the first text they cannot read: they write a message through the
 * error pointer, which must therefore be valid, and return nothing. Numbers pass through one range
 * check, so the day gets bounded counts.
 */
#include "day_plan.h"

#include <algorithm>
#include <limits>

namespace corvane::officeday {

namespace {

// hasLength picks the length of a fault written without one: 5 where it is set, otherwise 0.
struct NamedKind {
    const char* name;
    FaultKind kind;
    bool hasLength;
};

constexpr NamedKind kKinds[] = {
    {"hub-outage", FaultKind::hubOutage, true},
    {"backend-restart", FaultKind::backendRestart, false},
    {"lan-cut", FaultKind::lanCut, true},
    {"both-cut", FaultKind::bothCut, true},
    {"session-restart", FaultKind::sessionRestart, true},
    {"burst", FaultKind::burst, true},
};

// Bounds that keep a day finite whatever the command line says.
constexpr int kMaxComputers = 40;  // loopback addresses and memory of one process
constexpr int kMaxPages = 200000;
constexpr int kMaxRate = 1000;
// A burst's length counts pages, so it has a bound of its own; other lengths are percentages and
// end at 90.
constexpr int kMaxBurst = 2000;

// Both bounds are inclusive. Empty text, trailing letters and values too big for an int make toInt
// fail, so they give nothing just as a value out of range does.
std::optional<int> number(const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high) return std::nullopt;
    return value;
}

}  // namespace

// Positions and lengths are percentages: with 5000 pages the hub outage runs from page 400 to page
// 900. The burst's 100 is a count of pages.
QList<Fault> defaultFaults() {
    return {{FaultKind::hubOutage, 8, 10}, {FaultKind::backendRestart, 24, 0}, {FaultKind::lanCut, 34, 8},
            {FaultKind::bothCut, 48, 10},  {FaultKind::sessionRestart, 64, 6}, {FaultKind::burst, 80, 100}};
}

QString faultName(FaultKind kind) {
    for (const NamedKind& k : kKinds)
        if (k.kind == kind) return QString::fromLatin1(k.name);
    return QStringLiteral("?");
}

std::optional<QList<Fault>> parseFaults(const QString& text, QString* error) {
    QList<Fault> faults;
    if (text == u"none") return faults;
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        // For "lan-cut@34:8" the name is "lan-cut" and the rest "34:8", which gives the start 34
        // and the length 8.
        const QString name = part.section(u'@', 0, 0);
        const QString where = part.section(u'@', 1);
        const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                       [&](const NamedKind& k) { return name == QLatin1String(k.name); });
        if (kind == std::end(kKinds)) {
            *error = QStringLiteral("unknown fault \"%1\"").arg(name);
            return std::nullopt;
        }
        Fault fault;
        fault.kind = kind->kind;
        const auto at = number(where.section(u':', 0, 0), 0, 99);
        const QString lengthText = where.section(u':', 1);
        // A length left out becomes 5 or 0; one that is written must be at least 1, so
        // "burst@80:0" is refused.
        const auto length = lengthText.isEmpty()
                                ? std::optional<int>(kind->hasLength ? 5 : 0)
                                : number(lengthText, 1, kind->kind == FaultKind::burst ? kMaxBurst : 90);
        if (!at || !length) {
            *error = QStringLiteral("fault \"%1\": give it as name@percent[:length]").arg(part);
            return std::nullopt;
        }
        fault.atPercent = *at;
        fault.length = *length;
        faults.append(fault);
    }
    // Stable, so faults at the same percentage keep the order they were written in.
    std::stable_sort(faults.begin(), faults.end(),
                     [](const Fault& a, const Fault& b) { return a.atPercent < b.atPercent; });
    return faults;
}

std::optional<DayPlan> parsePlan(const QStringList& arguments, QString* error) {
    DayPlan plan;
    plan.faults = defaultFaults();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        const QString value = i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
        // Stores the number and steps over it only when it reads; on failure `into` keeps its
        // value and the caller gives up. A missing value arrives as empty text and is refused
        // here.
        auto take = [&](int low, int high, int& into) {
            const auto n = number(value, low, high);
            if (!n) {
                *error = QStringLiteral("%1 takes a number from %2 to %3").arg(arg).arg(low).arg(high);
                return false;
            }
            into = *n;
            ++i;
            return true;
        };
        if (arg == u"--computers") {
            if (!take(2, kMaxComputers, plan.computers)) return std::nullopt;
        } else if (arg == u"--pages") {
            if (!take(1, kMaxPages, plan.pages)) return std::nullopt;
        } else if (arg == u"--rate") {
            if (!take(1, kMaxRate, plan.rate)) return std::nullopt;
        } else if (arg == u"--seed") {
            int seed = 0;
            if (!take(0, std::numeric_limits<int>::max(), seed)) return std::nullopt;
            plan.seed = quint32(seed);
        } else if (arg == u"--faults") {
            const auto faults = parseFaults(value, error);
            if (!faults) return std::nullopt;
            // Replaces the default schedule as a whole instead of adding to it.
            plan.faults = *faults;
            ++i;
        } else if (arg == u"--no-duplicate-check") {
            plan.duplicateCheckOff = true;
        } else if (arg == u"--lan-drops-while-hub-down") {
            plan.lanDropsWhileHubDown = true;
        } else if (arg == u"--late-answers") {
            plan.lateAnswers = true;
        } else if (arg == u"--expect") {
            if (value == u"duplicates")
                plan.expect = Expect::duplicates;
            else if (value == u"losses")
                plan.expect = Expect::losses;
            else {
                *error = QStringLiteral("--expect takes duplicates or losses");
                return std::nullopt;
            }
            ++i;
        } else {
            *error = QStringLiteral("unknown argument \"%1\"").arg(arg);
            return std::nullopt;
        }
    }
    return plan;
}

QString usage() {
    return QStringLiteral(
        "usage: corvane_office_day [--computers N] [--pages N] [--rate PAGES_PER_S] [--seed N]\n"
        "                          [--faults LIST|none] [--no-duplicate-check] [--lan-drops-while-hub-down]\n"
        "                          [--late-answers] [--expect duplicates|losses]\n"
        "LIST: name@percent[:length], comma-separated; names: hub-outage, backend-restart, lan-cut,\n"
        "      both-cut, session-restart (length: share of the pages), burst (length: pages).\n"
        "Default: 10 computers, 5000 pages and every fault once:\n"
        "  hub-outage@8:10,backend-restart@24,lan-cut@34:8,both-cut@48:10,session-restart@64:6,burst@80:100\n");
}

}  // namespace corvane::officeday
