/*
 * Keeps the day's staff register as a value that is replaced, not changed: operations such as
 * arrival, lunch or going out return a new register built on a copied entry map. Those status
 * changes all pass through _with, which decides whether the person's log and first arrival carry
 * on or start afresh. Old entries may stay in the map; entryOf hides the ones that no longer count
 * at the time asked, and the status, caption and lunch checks rely on it. The register is stored
 * as layout item sets whose tags hold key=value tokens, and fromLayout reads back what toSets
 * writes.
 */
#include "models/people/staff_day.h"

#include "models/core/whole_number.h"
#include "models/layout/tag_grammar.h"
#include "models/rooms/room_state.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <limits>

namespace corvane::models {

namespace {

QDate localDate(Timestamp t) { return t.toLocalTime().date(); }

bool sameDay(Timestamp a, Timestamp b) { return localDate(a) == localDate(b); }

// Local midnight of the time's date.
Timestamp dateOf(Timestamp t) { return Timestamp::fromDateTime(QDateTime(localDate(t), QTime(0, 0), Qt::LocalTime)); }

// An away entry counts through the whole of its last local day: with a last day of Mar 7 it holds
// at 23:59 on Mar 7 and ends on Mar 8. Without a last day it does not count at all. The other
// statuses hold only on the local date they were set, so they lapse at midnight without being
// removed.
bool validAt(const StaffDayEntry& e, Timestamp at) {
    if (e.status() == StaffDayStatus::away) return e.until() && localDate(at) <= localDate(*e.until());
    return sameDay(e.since(), at);
}

// 12-hour dial without a morning or afternoon mark: 8:05, 12:05, 1:40.
QString defaultClock(Timestamp t) {
    const QTime time = t.toLocalTime().time();
    // Hours 0 and 12 both leave remainder 0 and must show as 12; 13:40 gives 13 % 12 = 1 and reads
    // 1:40.
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QString::number(hour) + u':' + QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'));
}

// "Mar 5".
QString shortDate(Timestamp t) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = localDate(t);
    // An invalid date has month 0, which would index the table at -1.
    if (!d.isValid()) return {};
    return QString::fromLatin1(kMonths[d.month() - 1]) + u' ' + QString::number(d.day());
}

// Milliseconds beyond this from the epoch are outside the representable times.
constexpr qint64 kMaxEpochMSecs = 8'640'000'000'000'000;

// A missing token is parsed as empty text. The range is checked before the Timestamp is built,
// with both limits themselves allowed, so a damaged tag yields no time instead of an
// unrepresentable one.
std::optional<Timestamp> timeFromText(const std::optional<QString>& text) {
    const auto ms = parseWholeNumber(text.value_or(QString()));
    if (!ms || *ms > kMaxEpochMSecs || *ms < -kMaxEpochMSecs) return std::nullopt;
    return Timestamp::fromMSecs(*ms);
}

// Plain decimal milliseconds, the form timeFromText reads back.
QString msText(Timestamp t) { return QString::number(t.msecs()); }

QString flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

// These words are written into item tags and log pieces, so changing one makes registers already
// stored under the old word unreadable for that status.
QString StaffDayStatusWire::wire(StaffDayStatus status) {
    switch (status) {
        case StaffDayStatus::notIn: return QStringLiteral("notin");
        case StaffDayStatus::here: return QStringLiteral("here");
        case StaffDayStatus::lunch: return QStringLiteral("lunch");
        case StaffDayStatus::out: return QStringLiteral("out");
        case StaffDayStatus::away: return QStringLiteral("away");
    }
    // Reached only for a value outside the enum. The switch has no default, which lets a compiler
    // warn when a new status is not handled.
    return {};
}

// Compares against wire() itself, so reading and writing share one set of words. A new status must
// also be added to this list, or its stored entries would be dropped on reading.
std::optional<StaffDayStatus> StaffDayStatusWire::parse(const QString& text) {
    for (auto s : {StaffDayStatus::notIn, StaffDayStatus::here, StaffDayStatus::lunch, StaffDayStatus::out,
                   StaffDayStatus::away})
        if (text == wire(s)) return s;
    return std::nullopt;
}

QString toString(StaffDayStatus status) {
    switch (status) {
        case StaffDayStatus::notIn: return QStringLiteral("StaffDayStatus.notIn");
        case StaffDayStatus::here: return QStringLiteral("StaffDayStatus.here");
        case StaffDayStatus::lunch: return QStringLiteral("StaffDayStatus.lunch");
        case StaffDayStatus::out: return QStringLiteral("StaffDayStatus.out");
        case StaffDayStatus::away: return QStringLiteral("StaffDayStatus.away");
    }
    return {};
}

// --- StaffDayEntry -----------------------------------------------------------

StaffDayEntry::StaffDayEntry() = default;

StaffDayEntry::StaffDayEntry(QString name, StaffDayStatus status, Timestamp since, std::optional<Timestamp> until,
                             QString reason, std::optional<Timestamp> first, QList<StaffDayLogEntry> log)
    : SharedRecord(StaffDayEntryData{std::move(name), status, since, until, std::move(reason), first, std::move(log)}) {
}

// Entries sharing one record are equal at once; otherwise every field counts, the log included.
// Two people's days with the same current status but different earlier changes are therefore
// different.
bool operator==(const StaffDayEntry& a, const StaffDayEntry& b) {
    return a.isSameAs(b) ||
           (a.name() == b.name() && a.status() == b.status() && a.since() == b.since() && a.until() == b.until() &&
            a.reason() == b.reason() && a.first() == b.first() && a.log() == b.log());
}

// --- StaffDays ---------------------------------------------------------------

const QStringList& StaffDays::defaultReasons() {
    static const QStringList kReasons{QStringLiteral("Vacation"), QStringLiteral("Sick"), QStringLiteral("Appointment"),
                                      QStringLiteral("Training"), QStringLiteral("Other")};
    return kReasons;
}

const StaffDays& StaffDays::defaults() {
    // Built from a ready payload through the private constructor. The public default constructor
    // calls defaults() itself and would re-enter this static while it is still being initialised.
    static const StaffDays kDefaults(
        std::make_shared<const StaffDaysData>(StaffDaysData{true, true, 30, defaultReasons(), {}}));
    return kDefaults;
}

StaffDays::StaffDays() : SharedRecord(defaults()._payload()) {}

StaffDays::StaffDays(bool enabled, bool announce, int lunchMinutes, QStringList reasons,
                     QMap<QString, StaffDayEntry> entries)
    : SharedRecord(StaffDaysData{enabled, announce, lunchMinutes, std::move(reasons), std::move(entries)}) {}

// Only the fields that are set replace the old ones. A set but empty reasons list or entry map is
// a real change and clears that field, while a Changes with nothing set returns this same
// register.
StaffDays StaffDays::copyWith(const Changes& c) const {
    if (!c.enabled && !c.announce && !c.lunchMinutes && !c.reasons && !c.entries) return *this;
    StaffDaysData next = _d();
    if (c.enabled) next.enabled = *c.enabled;
    if (c.announce) next.announce = *c.announce;
    if (c.lunchMinutes) next.lunchMinutes = *c.lunchMinutes;
    if (c.reasons) next.reasons = *c.reasons;
    if (c.entries) next.entries = *c.entries;
    return StaffDays(std::make_shared<const StaffDaysData>(std::move(next)));
}

StaffDays StaffDays::_withEntries(QMap<QString, StaffDayEntry> entries) const {
    StaffDaysData next = _d();
    next.entries = std::move(entries);
    return StaffDays(std::make_shared<const StaffDaysData>(std::move(next)));
}

// A lapsed entry is treated just like a missing one, although entries() still holds it. Code
// asking about a person's day should come through here and not read the map directly.
std::optional<StaffDayEntry> StaffDays::entryOf(const QString& name, Timestamp at) const {
    const auto it = _d().entries.constFind(name);
    if (it == _d().entries.cend() || !validAt(it.value(), at)) return std::nullopt;
    return it.value();
}

StaffDayStatus StaffDays::statusOf(const QString& name, Timestamp at) const {
    const auto e = entryOf(name, at);
    return e ? e->status() : StaffDayStatus::notIn;
}

// The new entry takes its since, until and reason from this call alone, so an old lunch end or
// away reason never leaks into the next status. Only the log and the first arrival can be carried
// over.
StaffDays StaffDays::_with(const QString& name, StaffDayStatus status, Timestamp at, std::optional<Timestamp> until,
                           const QString& reason) const {
    const auto valid = entryOf(name, at);
    // Being valid is not enough, because an away entry may have been set on an earlier day. Away
    // set on Mar 5 until Mar 7 is still valid when the person arrives on Mar 6 at 8:05, but the
    // dates differ, so the log restarts with that arrival and first becomes 8:05.
    const bool continues = valid && sameDay(valid->since(), at);
    QList<StaffDayLogEntry> log = continues ? valid->log() : QList<StaffDayLogEntry>{};
    log.append({status, at});
    std::optional<Timestamp> first = continues ? valid->first() : std::nullopt;
    // Only the first arrival of the day is kept: in at 8:05, lunch, then in again at 12:40 leaves
    // first at 8:05.
    if (status == StaffDayStatus::here && !first) first = at;
    QMap<QString, StaffDayEntry> entries = _d().entries;
    entries.insert(name, StaffDayEntry(name, status, at, until, reason, first, std::move(log)));
    return _withEntries(std::move(entries));
}

StaffDays StaffDays::markIn(const QString& name, Timestamp at) const { return _with(name, StaffDayStatus::here, at); }

StaffDays StaffDays::out(const QString& name, Timestamp at) const { return _with(name, StaffDayStatus::out, at); }

// The end is worked out now and stored, so a later change of the lunch length does not move
// lunches already begun. With 30 minutes, a lunch set at 12:10 ends at 12:40.
StaffDays StaffDays::lunch(const QString& name, Timestamp at) const {
    const auto end = timestampPlus(at, std::chrono::minutes(_d().lunchMinutes));
    return _with(name, StaffDayStatus::lunch, at, end);
}

// The last day is cut to local midnight, yet validAt compares dates only, so that day still counts
// in full. A last day before the date of `at` stores an entry that entryOf already hides at that
// time.
StaffDays StaffDays::away(const QString& name, Timestamp at, Timestamp lastDay, const QString& reason) const {
    return _with(name, StaffDayStatus::away, at, dateOf(lastDay), cleanStaffReason(reason));
}

// Goes through entryOf, so yesterday's lunch is no longer a lunch and is not reported as over. At
// exactly the end time the answer is still false.
bool StaffDays::lunchOver(const QString& name, Timestamp at) const {
    const auto e = entryOf(name, at);
    return e && e->status() == StaffDayStatus::lunch && e->until() && at > *e->until();
}

// An unknown name returns the same register without copying the map. Clearing drops the day's log
// and first arrival too, so a later arrival starts a new log.
StaffDays StaffDays::clear(const QString& name) const {
    if (!_d().entries.contains(name)) return *this;
    QMap<QString, StaffDayEntry> entries = _d().entries;
    entries.remove(name);
    return _withEntries(std::move(entries));
}

// Drops what entryOf already hides at this time, so no status asked for the same time changes.
StaffDays StaffDays::pruned(Timestamp at) const {
    QMap<QString, StaffDayEntry> entries;
    for (auto it = _d().entries.cbegin(); it != _d().entries.cend(); ++it)
        if (validAt(it.value(), at)) entries.insert(it.key(), it.value());
    return _withEntries(std::move(entries));
}

// Stricter than pruned: entries set today as here, lunch or out go as well. Called in the middle
// of a day, it would turn everyone present back to notIn.
StaffDays StaffDays::newDay(Timestamp at) const {
    QMap<QString, StaffDayEntry> entries;
    for (auto it = _d().entries.cbegin(); it != _d().entries.cend(); ++it)
        if (it.value().status() == StaffDayStatus::away && validAt(it.value(), at))
            entries.insert(it.key(), it.value());
    return _withEntries(std::move(entries));
}

bool operator==(const StaffDays& a, const StaffDays& b) {
    return a.isSameAs(b) ||
           (a.enabled() == b.enabled() && a.announce() == b.announce() && a.lunchMinutes() == b.lunchMinutes() &&
            a.reasons() == b.reasons() && a.entries() == b.entries());
}

// --- texts -------------------------------------------------------------------

QString cleanStaffReason(const QString& text) {
    // These characters divide the tokens of an item's tag and the pieces of its log; a semicolon
    // left in a reason would end the reason token early when read back.
    static const QRegularExpression kSeparators(QStringLiteral("[;=,@]"));
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    QString s = text;
    s.replace(kSeparators, QStringLiteral(" "));
    // Runs after the separators are replaced, because that step can create double spaces: "Sick;
    // flu" becomes "Sick  flu" and then "Sick flu".
    s.replace(kSpaces, QStringLiteral(" "));
    return s.trimmed();
}

QString staffDayCaption(const StaffDays& days, const QString& name, Timestamp at) {
    return staffDayCaption(days, name, at, defaultClock);
}

// The clock formats the arrival and lunch times only; the last day away is always written by
// shortDate.
QString staffDayCaption(const StaffDays& days, const QString& name, Timestamp at,
                        const std::function<QString(Timestamp)>& clock) {
    const auto e = days.entryOf(name, at);
    if (!e) return QStringLiteral("Not in yet");
    switch (e->status()) {
        case StaffDayStatus::notIn: return QStringLiteral("Not in yet");
        // Shows the first arrival, not the latest change, so someone back from lunch at 12:40
        // still reads "In 8:05". The since time serves entries without a first arrival, such as
        // one read from an item lacking that token.
        case StaffDayStatus::here: return QStringLiteral("In ") + clock(e->first().value_or(e->since()));
        case StaffDayStatus::lunch:
            // The lunch operation always sets an end, but an entry read from an item may lack one.
            if (!e->until()) return QStringLiteral("At lunch");
            return QStringLiteral("Lunch, back ") + clock(*e->until());
        case StaffDayStatus::out: return QStringLiteral("Out today");
        case StaffDayStatus::away: {
            const QString what = e->reason().isEmpty() ? QStringLiteral("Away") : e->reason();
            // A valid away entry always has its last day.
            return what + QStringLiteral(" until ") + shortDate(e->until().value_or(at));
        }
    }
    return QStringLiteral("Not in yet");
}

// Cuts at the first " (", so "Ann (Desk) (2)" gives "Ann". A label that starts with " (" is kept
// whole and only trimmed, which avoids an empty name.
QString tellName(const QString& label) {
    const qsizetype at = label.indexOf(QStringLiteral(" ("));
    return (at > 0 ? label.left(at) : label).trimmed();
}

// The staff register inside its settings layout: a "Staff" set with one item
// per person and a "Reasons" set with the away reasons.

LayoutItem StaffDayEntry::toItem(int position) const {
    // The name travels as the item's value and not in the tag. An entry set to here at 1000 ms
    // becomes "day=here;since=1000;first=1000;log=here@1000"; unset parts are left out and read
    // back as unset.
    QStringList tokens{QStringLiteral("day=") + StaffDayStatusWire::wire(_d().status),
                       QStringLiteral("since=") + msText(_d().since)};
    if (_d().until) tokens << QStringLiteral("until=") + msText(*_d().until);
    if (_d().first) tokens << QStringLiteral("first=") + msText(*_d().first);
    // Cleaned here as well, since an entry built directly through the constructor may hold a raw
    // reason.
    if (!_d().reason.isEmpty()) tokens << QStringLiteral("reason=") + cleanStaffReason(_d().reason);
    if (!_d().log.isEmpty()) {
        QStringList log;
        for (const auto& e : _d().log) log << StaffDayStatusWire::wire(e.status) + u'@' + msText(e.at);
        tokens << QStringLiteral("log=") + log.join(u',');
    }
    return LayoutItem(_d().name, position, QStringLiteral("none"), tokens.join(u';'));
}

// A name, a known status and a readable since time are required, and without them the whole item
// is refused. The other parts are optional, so a bad until or first is merely left unset.
std::optional<StaffDayEntry> StaffDayEntry::fromItem(const LayoutItem& item) {
    const QString& tag = item.tag();
    const auto status = StaffDayStatusWire::parse(tagValue(tag, QStringLiteral("day")).value_or(QString()));
    const auto since = timeFromText(tagValue(tag, QStringLiteral("since")));
    if (item.value().trimmed().isEmpty() || !status || !since) return std::nullopt;

    QList<StaffDayLogEntry> log;
    const QString logText = tagValue(tag, QStringLiteral("log")).value_or(QString());
    // An empty log splits into one empty piece, which has no second part and is skipped. A damaged
    // piece is dropped alone and the rest keep their order.
    for (const QString& piece : logText.split(u',')) {
        const QStringList parts = piece.split(u'@');
        if (parts.size() != 2) continue;
        const auto s = StaffDayStatusWire::parse(parts[0]);
        const auto at = timeFromText(parts[1]);
        if (s && at) log.append({*s, *at});
    }
    return StaffDayEntry(item.value(), *status, *since, timeFromText(tagValue(tag, QStringLiteral("until"))),
                         tagValue(tag, QStringLiteral("reason")).value_or(QString()),
                         timeFromText(tagValue(tag, QStringLiteral("first"))), std::move(log));
}

QList<LayoutItemSet> StaffDays::toSets() const {
    QList<LayoutItem> staff;
    // QMap keeps its names in plain text order, capitals before small letters.
    for (const auto& e : _d().entries) staff.append(e.toItem(int(staff.size())));
    // The "staffday" word is what fromLayout looks for to recognise this set; the tokens after it
    // carry the settings.
    const QString tag = QStringLiteral("staffday;on=") + flag(_d().enabled) + QStringLiteral(";announce=") +
                        flag(_d().announce) + QStringLiteral(";lunch=") + QString::number(_d().lunchMinutes);
    QList<LayoutItem> reasons;
    for (const QString& r : _d().reasons)
        reasons.append(LayoutItem(cleanStaffReason(r), reasons.size(), QStringLiteral("none"), QString()));
    return {LayoutItemSet(QStringLiteral("Staff"), staff.size(), QStringLiteral("white"), QStringLiteral("black"), tag,
                          staff),
            LayoutItemSet(QStringLiteral("Reasons"), reasons.size(), QStringLiteral("white"), QStringLiteral("black"),
                          QStringLiteral("staffreasons"), reasons)};
}

StaffDays StaffDays::fromLayout(const std::optional<Layout>& layout) {
    if (!layout) return defaults();
    // Starts from the defaults, so a layout lacking one of the two sets keeps the default values
    // for that part.
    StaffDaysData d = defaults()._d();
    for (const auto& set : layout->itemSets()) {
        const QString lower = set.tag().toLower();
        if (lower.contains(QStringLiteral("staffreasons"))) {
            QList<LayoutItem> items = set.items();
            // Items follow their stored order number; the stable sort leaves items with equal
            // numbers in the order the set lists them.
            std::stable_sort(items.begin(), items.end(),
                             [](const LayoutItem& a, const LayoutItem& b) { return a.sortOrder() < b.sortOrder(); });
            // The default reasons go as soon as a reasons set is found, so a set with only blank
            // items leaves no reasons at all.
            d.reasons.clear();
            for (const auto& item : items)
                if (const QString r = item.value().trimmed(); !r.isEmpty()) d.reasons << r;
        } else if (lower.contains(QStringLiteral("staffday"))) {
            // Only the exact text "0" switches off; a missing token or any other text reads as on.
            d.enabled = tagValue(set.tag(), QStringLiteral("on")) != QStringLiteral("0");
            d.announce = tagValue(set.tag(), QStringLiteral("announce")) != QStringLiteral("0");
            const auto lunch = parseWholeNumber(tagValue(set.tag(), QStringLiteral("lunch")).value_or(QString()));
            // The range is checked before narrowing to int. A missing, unreadable or too large
            // number falls back to 30 minutes.
            d.lunchMinutes =
                lunch && *lunch >= std::numeric_limits<int>::min() && *lunch <= std::numeric_limits<int>::max()
                    ? int(*lunch)
                    : 30;
            // A later set of this kind replaces the people of an earlier one and does not add to
            // them. Within one set, the last readable item for a name wins.
            d.entries.clear();
            for (const auto& item : set.items())
                if (auto e = StaffDayEntry::fromItem(item)) d.entries.insert(e->name(), *e);
        }
    }
    return StaffDays(std::make_shared<const StaffDaysData>(std::move(d)));
}

}  // namespace corvane::models
