// The staff register inside its settings layout: a "Staff" set with one item
// per person and a "Reasons" set with the away reasons.

#include "models/people/staff_day.h"

#include "models/core/whole_number.h"
#include "models/layout/tag_grammar.h"

#include <algorithm>
#include <limits>

namespace corvane::models {

namespace {

// Milliseconds beyond this from the epoch are outside the representable times.
constexpr qint64 kMaxEpochMSecs = 8'640'000'000'000'000;

// Returns nothing for text that is not a whole number or lies beyond the limit on either side;
// callers decide whether that refuses the entry or just leaves a field unset.
std::optional<Timestamp> timeFromText(const std::optional<QString>& text) {
    const auto ms = parseWholeNumber(text.value_or(QString()));
    if (!ms || *ms > kMaxEpochMSecs || *ms < -kMaxEpochMSecs) return std::nullopt;
    return Timestamp::fromMSecs(*ms);
}

QString msText(Timestamp t) { return QString::number(t.msecs()); }

// The reader compares with "0" alone, so the off value must stay exactly that.
QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

// Day and since are always written because fromItem refuses an item without them. Until, first,
// reason and log appear only when present.
LayoutItem StaffDayEntry::toItem(int position) const {
    QStringList tokens{QStringLiteral("day=") + StaffDayStatusWire::wire(d().status),
                       QStringLiteral("since=") + msText(d().since)};
    if (d().until) tokens << QStringLiteral("until=") + msText(*d().until);
    if (d().first) tokens << QStringLiteral("first=") + msText(*d().first);
    // A separator inside the reason would break the tag apart, so it is cleaned at the point of
    // writing whatever the entry holds.
    if (!d().reason.isEmpty()) tokens << QStringLiteral("reason=") + cleanStaffReason(d().reason);
    if (!d().log.isEmpty()) {
        QStringList log;
        // Each change is written as status, "@" and milliseconds, joined by commas:
        // "here@1000,lunch@5000" is an arrival followed by a lunch.
        for (const auto& e : d().log) log << StaffDayStatusWire::wire(e.status) + u'@' + msText(e.at);
        tokens << QStringLiteral("log=") + log.join(u',');
    }
    return LayoutItem(d().name, position, QStringLiteral("none"), tokens.join(u';'));
}

// The status and since time are read first, since nothing can be kept without them. The name is
// tested trimmed but stored as it stands, so it stays the same key.
std::optional<StaffDayEntry> StaffDayEntry::fromItem(const LayoutItem& item) {
    const QString& tag = item.tag();
    const auto status = StaffDayStatusWire::parse(tagValue(tag, QStringLiteral("day")).value_or(QString()));
    const auto since = timeFromText(tagValue(tag, QStringLiteral("since")));
    if (item.value().trimmed().isEmpty() || !status || !since) return std::nullopt;

    QList<StaffDayLogEntry> log;
    const QString logText = tagValue(tag, QStringLiteral("log")).value_or(QString());
    for (const QString& piece : logText.split(u',')) {
        const QStringList parts = piece.split(u'@');
        // Accepts only pieces with exactly one "@"; this also passes over the single empty piece
        // that an absent log gives.
        if (parts.size() != 2) continue;
        const auto s = StaffDayStatusWire::parse(parts[0]);
        const auto at = timeFromText(parts[1]);
        if (s && at) log.append({*s, *at});
    }
    return StaffDayEntry(item.value(), *status, *since, timeFromText(tagValue(tag, QStringLiteral("until"))),
                         tagValue(tag, QStringLiteral("reason")).value_or(QString()),
                         timeFromText(tagValue(tag, QStringLiteral("first"))), std::move(log));
}

// Positions are taken from the growing list's size, so they run from 0 without gaps. Lapsed
// entries still in the map are written too, because nothing is filtered by time here.
QList<LayoutItemSet> StaffDays::toSets() const {
    QList<LayoutItem> staff;
    // QMap keeps its names in plain text order, capitals before small letters.
    for (const auto& e : d().entries) staff.append(e.toItem(int(staff.size())));
    const QString tag = QStringLiteral("staffday;on=") + flag(d().enabled) + QStringLiteral(";announce=") +
                        flag(d().announce) + QStringLiteral(";lunch=") + QString::number(d().lunchMinutes);
    QList<LayoutItem> reasons;
    // Reasons are cleaned like those in entries. One that cleans to nothing still takes a
    // position, but fromLayout skips it.
    for (const QString& r : d().reasons)
        reasons.append(LayoutItem(cleanStaffReason(r), reasons.size(), QStringLiteral("none"), QString()));
    return {LayoutItemSet(QStringLiteral("Staff"), staff.size(), QStringLiteral("white"), QStringLiteral("black"), tag,
                          staff),
            LayoutItemSet(QStringLiteral("Reasons"), reasons.size(), QStringLiteral("white"), QStringLiteral("black"),
                          QStringLiteral("staffreasons"), reasons)};
}

// Sets are recognised by a word in their tag, not by their name, and sets with neither word are
// ignored. Without a layout the shared default register is returned.
StaffDays StaffDays::fromLayout(const std::optional<Layout>& layout) {
    if (!layout) return defaults();
    StaffDaysData d = defaults().d();
    for (const auto& set : layout->itemSets()) {
        // The lowered copy serves only to recognise the set; token values are read from the
        // original tag, keeping their letter case.
        const QString lower = set.tag().toLower();
        if (lower.contains(QStringLiteral("staffreasons"))) {
            QList<LayoutItem> items = set.items();
            std::stable_sort(items.begin(), items.end(),
                             [](const LayoutItem& a, const LayoutItem& b) { return a.sortOrder() < b.sortOrder(); });
            // Cleared before filling, so stored reasons replace the defaults and are not appended
            // to them.
            d.reasons.clear();
            for (const auto& item : items)
                if (const QString r = item.value().trimmed(); !r.isEmpty()) d.reasons << r;
        } else if (lower.contains(QStringLiteral("staffday"))) {
            // A tag without this token compares unequal to "0" and so leaves the setting on.
            d.enabled = tagValue(set.tag(), QStringLiteral("on")) != QStringLiteral("0");
            d.announce = tagValue(set.tag(), QStringLiteral("announce")) != QStringLiteral("0");
            const auto lunch = parseWholeNumber(tagValue(set.tag(), QStringLiteral("lunch")).value_or(QString()));
            // The number is tested against the int range before the cast, so an oversized value
            // becomes 30 and not a wrapped number.
            d.lunchMinutes =
                lunch && *lunch >= std::numeric_limits<int>::min() && *lunch <= std::numeric_limits<int>::max()
                    ? int(*lunch)
                    : 30;
            // Clearing here means the last matching set decides who is in the register. Items that
            // fromItem refuses are skipped without affecting the others.
            d.entries.clear();
            for (const auto& item : set.items())
                if (auto e = StaffDayEntry::fromItem(item)) d.entries.insert(e->name(), *e);
        }
    }
    return StaffDays(std::make_shared<const StaffDaysData>(std::move(d)));
}

}  // namespace corvane::models
