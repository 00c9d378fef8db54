#include "models/people/staff_day.h"

#include "models/rooms/room_state.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

namespace corvane::models {

namespace {

QDate localDate(Timestamp t) { return t.toLocalTime().date(); }

bool sameDay(Timestamp a, Timestamp b) { return localDate(a) == localDate(b); }

// Local midnight of the time's date.
Timestamp dateOf(Timestamp t) { return Timestamp::fromDateTime(QDateTime(localDate(t), QTime(0, 0), Qt::LocalTime)); }

bool validAt(const StaffDayEntry& e, Timestamp at) {
    if (e.status() == StaffDayStatus::away) return e.until() && localDate(at) <= localDate(*e.until());
    return sameDay(e.since(), at);
}

// 12-hour dial without a morning or afternoon mark: 8:05, 12:05, 1:40.
QString defaultClock(Timestamp t) {
    const QTime time = t.toLocalTime().time();
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QString::number(hour) + u':' + QStringLiteral("%1").arg(time.minute(), 2, 10, QLatin1Char('0'));
}

// "Mar 5".
QString shortDate(Timestamp t) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = localDate(t);
    if (!d.isValid()) return {};
    return QString::fromLatin1(kMonths[d.month() - 1]) + u' ' + QString::number(d.day());
}

}  // namespace

QString StaffDayStatusWire::wire(StaffDayStatus status) {
    switch (status) {
        case StaffDayStatus::notIn: return QStringLiteral("notin");
        case StaffDayStatus::here: return QStringLiteral("here");
        case StaffDayStatus::lunch: return QStringLiteral("lunch");
        case StaffDayStatus::out: return QStringLiteral("out");
        case StaffDayStatus::away: return QStringLiteral("away");
    }
    return {};
}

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
    static const StaffDays kDefaults(
        std::make_shared<const StaffDaysData>(StaffDaysData{true, true, 30, defaultReasons(), {}}));
    return kDefaults;
}

StaffDays::StaffDays() : SharedRecord(defaults().payload()) {}

StaffDays::StaffDays(bool enabled, bool announce, int lunchMinutes, QStringList reasons,
                     QMap<QString, StaffDayEntry> entries)
    : SharedRecord(StaffDaysData{enabled, announce, lunchMinutes, std::move(reasons), std::move(entries)}) {}

StaffDays StaffDays::copyWith(const Changes& c) const {
    if (!c.enabled && !c.announce && !c.lunchMinutes && !c.reasons && !c.entries) return *this;
    StaffDaysData next = d();
    if (c.enabled) next.enabled = *c.enabled;
    if (c.announce) next.announce = *c.announce;
    if (c.lunchMinutes) next.lunchMinutes = *c.lunchMinutes;
    if (c.reasons) next.reasons = *c.reasons;
    if (c.entries) next.entries = *c.entries;
    return StaffDays(std::make_shared<const StaffDaysData>(std::move(next)));
}

StaffDays StaffDays::withEntries(QMap<QString, StaffDayEntry> entries) const {
    StaffDaysData next = d();
    next.entries = std::move(entries);
    return StaffDays(std::make_shared<const StaffDaysData>(std::move(next)));
}

std::optional<StaffDayEntry> StaffDays::entryOf(const QString& name, Timestamp at) const {
    const auto it = d().entries.constFind(name);
    if (it == d().entries.cend() || !validAt(it.value(), at)) return std::nullopt;
    return it.value();
}

StaffDayStatus StaffDays::statusOf(const QString& name, Timestamp at) const {
    const auto e = entryOf(name, at);
    return e ? e->status() : StaffDayStatus::notIn;
}

StaffDays StaffDays::with(const QString& name, StaffDayStatus status, Timestamp at, std::optional<Timestamp> until,
                          const QString& reason) const {
    const auto valid = entryOf(name, at);
    const bool continues = valid && sameDay(valid->since(), at);
    QList<StaffDayLogEntry> log = continues ? valid->log() : QList<StaffDayLogEntry>{};
    log.append({status, at});
    std::optional<Timestamp> first = continues ? valid->first() : std::nullopt;
    if (status == StaffDayStatus::here && !first) first = at;
    QMap<QString, StaffDayEntry> entries = d().entries;
    entries.insert(name, StaffDayEntry(name, status, at, until, reason, first, std::move(log)));
    return withEntries(std::move(entries));
}

StaffDays StaffDays::markIn(const QString& name, Timestamp at) const { return with(name, StaffDayStatus::here, at); }

StaffDays StaffDays::out(const QString& name, Timestamp at) const { return with(name, StaffDayStatus::out, at); }

StaffDays StaffDays::lunch(const QString& name, Timestamp at) const {
    const auto end = timestampPlus(at, std::chrono::minutes(d().lunchMinutes));
    return with(name, StaffDayStatus::lunch, at, end);
}

StaffDays StaffDays::away(const QString& name, Timestamp at, Timestamp lastDay, const QString& reason) const {
    return with(name, StaffDayStatus::away, at, dateOf(lastDay), cleanStaffReason(reason));
}

bool StaffDays::lunchOver(const QString& name, Timestamp at) const {
    const auto e = entryOf(name, at);
    return e && e->status() == StaffDayStatus::lunch && e->until() && at > *e->until();
}

StaffDays StaffDays::clear(const QString& name) const {
    if (!d().entries.contains(name)) return *this;
    QMap<QString, StaffDayEntry> entries = d().entries;
    entries.remove(name);
    return withEntries(std::move(entries));
}

StaffDays StaffDays::pruned(Timestamp at) const {
    QMap<QString, StaffDayEntry> entries;
    for (auto it = d().entries.cbegin(); it != d().entries.cend(); ++it)
        if (validAt(it.value(), at)) entries.insert(it.key(), it.value());
    return withEntries(std::move(entries));
}

StaffDays StaffDays::newDay(Timestamp at) const {
    QMap<QString, StaffDayEntry> entries;
    for (auto it = d().entries.cbegin(); it != d().entries.cend(); ++it)
        if (it.value().status() == StaffDayStatus::away && validAt(it.value(), at))
            entries.insert(it.key(), it.value());
    return withEntries(std::move(entries));
}

bool operator==(const StaffDays& a, const StaffDays& b) {
    return a.isSameAs(b) ||
           (a.enabled() == b.enabled() && a.announce() == b.announce() && a.lunchMinutes() == b.lunchMinutes() &&
            a.reasons() == b.reasons() && a.entries() == b.entries());
}

// --- texts -------------------------------------------------------------------

QString cleanStaffReason(const QString& text) {
    static const QRegularExpression kSeparators(QStringLiteral("[;=,@]"));
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    QString s = text;
    s.replace(kSeparators, QStringLiteral(" "));
    s.replace(kSpaces, QStringLiteral(" "));
    return s.trimmed();
}

QString staffDayCaption(const StaffDays& days, const QString& name, Timestamp at) {
    return staffDayCaption(days, name, at, defaultClock);
}

QString staffDayCaption(const StaffDays& days, const QString& name, Timestamp at,
                        const std::function<QString(Timestamp)>& clock) {
    const auto e = days.entryOf(name, at);
    if (!e) return QStringLiteral("Not in yet");
    switch (e->status()) {
        case StaffDayStatus::notIn: return QStringLiteral("Not in yet");
        case StaffDayStatus::here: return QStringLiteral("In ") + clock(e->first().value_or(e->since()));
        case StaffDayStatus::lunch:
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

QString tellName(const QString& label) {
    const qsizetype at = label.indexOf(QStringLiteral(" ("));
    return (at > 0 ? label.left(at) : label).trimmed();
}

}  // namespace corvane::models
