/*
 * Works out who appears in the list, in what order and with which words, from the floor's inputs
 * and a time the caller passes in. livePeople drops those who have gone, were reset or are staff
 * nobody knows; overdueKeys, elsewherePeople and locatable take such a list and do not check for
 * this again. Countdowns and overdue checks start from remainingOf, so they rest on the same
 * remaining time. bodyLayout stands apart and only divides the width between list and pane.
 */
#include "widgets/room_list/room_list_rules.h"

#include "models/people/presence_map.h"
#include "models/people/staff_day.h"
#include "models/rooms/room_state.h"
#include "widgets/floor/floor_clocks.h"
#include "widgets/floor/new_day_notice.h"

#include <algorithm>

namespace corvane::widgets::room_list {

using models::Presence;
using models::StaffDayStatus;
using models::Timestamp;

namespace {

constexpr qint64 kMsPerMinute = 60000;
// Under one whole millisecond left counts as run out.
constexpr std::chrono::microseconds kOverdueBelow{1000};

// Either source is enough: the list of names or the plan itself.
bool knownStaff(const QString& name, const FloorViewInputs& in) {
    return in.staffNames.contains(name) || in.plan.staff().contains(name);
}

// A lower rank stands higher in the list. The switch has no default, so a compiler can warn about
// a status without a case; a value outside the enum ranks as notIn.
int dayRank(StaffDayStatus status) {
    switch (status) {
        case StaffDayStatus::here: return 0;
        case StaffDayStatus::lunch: return 1;
        case StaffDayStatus::notIn: return 2;
        case StaffDayStatus::out: return 3;
        case StaffDayStatus::away: return 4;
    }
    return 2;
}

// Patients before staff, patients by number; staff by `staffLess`.
template <typename StaffLess>
void sortPeople(QList<Presence>& people, StaffLess staffLess) {
    // staffLess is asked only when neither person is a patient. Patients with the same number keep
    // their incoming order.
    std::stable_sort(people.begin(), people.end(), [&](const Presence& a, const Presence& b) {
        if (a.isPatient() != b.isPatient()) return a.isPatient();
        if (a.isPatient()) return a.n() < b.n();
        return staffLess(a, b);
    });
}

// Without a countdown the clock shows the time since the last move. Exactly zero already reads as
// over.
QString clockOf(std::optional<std::chrono::microseconds> remaining, const Presence& person, Timestamp now) {
    if (!remaining) return elapsedClock(person.movedAt(), now);
    if (remaining->count() > 0) return models::countdownText(*remaining) + QStringLiteral(" left");
    return models::countdownText(*remaining) + QStringLiteral(" over");
}

}  // namespace

// The leading null character keeps this key apart from a room that is really called "off". The
// string is static, so the returned reference stays valid.
const QString& elsewhereKey() {
    static const QString key = QString(QChar(0)) + QStringLiteral("off");
    return key;
}

QList<Presence> livePeople(const FloorViewInputs& in) {
    QList<Presence> live;
    live.reserve(in.people.size());
    for (const Presence& p : in.people) {
        if (p.gone() || p.isReset()) continue;
        if (p.isStaff() && !knownStaff(p.name(), in)) continue;
        live.append(p);
    }
    return live;
}

std::optional<std::chrono::microseconds> remainingOf(const Presence& person, const FloorViewInputs& in, Timestamp now) {
    return models::patientRemaining(person, in.patientButtons, now);
}

bool isOverdue(const Presence& person, const FloorViewInputs& in, Timestamp now) {
    const auto remaining = remainingOf(person, in, now);
    // No countdown means not overdue. With 999 microseconds left the answer is true, with 1000 it
    // is false.
    return remaining && *remaining < kOverdueBelow;
}

QSet<QString> overdueKeys(const QList<Presence>& live, const FloorViewInputs& in, Timestamp now) {
    QSet<QString> keys;
    for (const Presence& p : live)
        if (isOverdue(p, in, now)) keys.insert(p.key());
    return keys;
}

// Rounds down on both sides of zero, where plain division would round towards it: 59999 ms gives
// 0, -1 ms gives -1, -60000 ms gives -1 and -60001 ms gives -2.
qint64 minuteOf(Timestamp at) {
    const qint64 ms = at.msecs();
    return ms >= 0 ? ms / kMsPerMinute : -((-ms + kMsPerMinute - 1) / kMsPerMinute);
}

// Unlike livePeople this does not ask whether staff are known, so an unknown name still counts as
// present.
bool anybodyPresent(const FloorViewInputs& in) {
    return std::any_of(in.people.begin(), in.people.end(), [](const Presence& p) { return !p.gone() && !p.isReset(); });
}

// Has no room, and both times are now, so a clock read at the same moment starts from zero.
Presence staffStandIn(const QString& name, Timestamp now) {
    return Presence({.kind = models::PresenceKind::staff, .name = name, .since = now, .movedAt = now});
}

QList<Presence> elsewherePeople(const QList<Presence>& live, const FloorViewInputs& in, Timestamp now) {
    QList<Presence> people;
    // A room that is missing from roomNames counts as elsewhere, so its people still get a row.
    for (const Presence& p : live)
        if (!p.room() || !in.roomNames.contains(*p.room())) people.append(p);
    if (!in.staffDays) {
        sortPeople(people, [](const Presence& a, const Presence& b) { return a.name() < b.name(); });
        return people;
    }
    // Taken from the whole live list and not from `people`, so staff who are in a listed room do
    // not get a second row here.
    QSet<QString> present;
    for (const Presence& p : live)
        if (p.isStaff()) present.insert(p.name());
    for (const QString& name : in.staffNames)
        if (!present.contains(name)) people.append(staffStandIn(name, now));
    const models::StaffDays& days = *in.staffDays;
    // Rank decides before name: someone here (0) stands above someone at lunch (1) whatever they
    // are called.
    sortPeople(people, [&](const Presence& a, const Presence& b) {
        const int ra = dayRank(days.statusOf(a.name(), now));
        const int rb = dayRank(days.statusOf(b.name(), now));
        if (ra != rb) return ra < rb;
        return a.name() < b.name();
    });
    return people;
}

QString elsewhereTitle(const FloorViewInputs& in) {
    // Tested first, so a plan without a waiting area gets this title even when staff days exist.
    if (!in.plan.waitingArea()) return QStringLiteral("Checked in, not seated");
    if (!in.staffDays) return QStringLiteral("Off the plan");
    return QStringLiteral("Who's in today");
}

// With staff days a staff member's clock follows the day's entry and not the time in a room;
// everyone else gets the countdown or the time since the last move.
QString rowClock(const Presence& person, const FloorViewInputs& in, Timestamp now) {
    if (person.isStaff() && in.staffDays) {
        const auto entry = in.staffDays->entryOf(person.name(), now);
        if (!entry) return {};
        switch (entry->status()) {
            case StaffDayStatus::here: return elapsedClock(entry->first().value_or(entry->since()), now);
            case StaffDayStatus::lunch: {
                if (!entry->until()) return {};
                // Positive while the end of lunch is ahead: 5 minutes before it reads as left, 2
                // minutes after it reads as over.
                const std::chrono::microseconds left(now.microsTo(*entry->until()));
                return models::countdownText(left) +
                       (left.count() > 0 ? QStringLiteral(" left") : QStringLiteral(" over"));
            }
            default: return {};
        }
    }
    return clockOf(remainingOf(person, in, now), person, now);
}

// Staff states sit in the same map as room states, under the person's name.
QString staffWords(const QString& name, const FloorViewInputs& in) {
    const auto entry = in.roomStates.constFind(name);
    if (entry == in.roomStates.constEnd()) return {};
    return entry->labelIn(in.stateButtonsFor ? in.stateButtonsFor(name) : QList<models::RoomStateButton>{});
}

QString personLine(const Presence& person, const FloorViewInputs& in, Timestamp now) {
    const QString words = person.isStaff() ? staffWords(person.name(), in) : person.stateWords();
    const auto remaining = remainingOf(person, in, now);
    QString clock;
    if (!remaining) {
        clock = elapsedClock(person.movedAt(), now);
    } else if (remaining->count() > 0) {
        clock = models::countdownText(*remaining) + QStringLiteral(" left");
    } else {
        QString over = models::countdownText(*remaining);
        // The words already say "over by", so a text such as "+2:00" loses its sign and reads
        // "over by 2:00".
        if (over.startsWith(u'+')) over.remove(0, 1);
        clock = QStringLiteral("over by ") + over;
    }
    return words.isEmpty() ? clock : words + QStringLiteral(" · ") + clock;
}

QList<Presence> locatable(const QList<Presence>& live, const FloorViewInputs& in, Timestamp now) {
    QList<Presence> people;
    QSet<QString> keys;
    for (const Presence& p : live) {
        // Stricter than livePeople: being on the plan is not enough, the name must be in
        // staffNames.
        if (p.isStaff() && !in.staffNames.contains(p.name())) continue;
        people.append(p);
        keys.insert(p.key());
    }
    for (const QString& name : in.staffNames)
        if (!keys.contains(QStringLiteral("s:") + name)) people.append(staffStandIn(name, now));
    sortPeople(people, [](const Presence& a, const Presence& b) { return a.name() < b.name(); });
    return people;
}

QString whereIs(const Presence& person, const QString& noun) {
    const QString label = models::personLabel(person, noun);
    // State words are added for patients only; staff get just their place.
    const QString words = person.isPatient() ? person.stateWords() : QString();
    const QString state = words.isEmpty() ? QString() : QStringLiteral(", ") + words;
    if (person.room()) return label + QStringLiteral(" is in ") + *person.room() + state;
    if (person.isPatient()) return label + QStringLiteral(" is checked in, not seated") + state;
    return label + QStringLiteral(" is off the plan");
}

QString newDayBody(int patients, const QString& noun, const QString& plural) {
    return widgets::newDayNotice(noun, plural, patients, QStringLiteral("list"));
}

BodyLayout bodyLayout(int width, bool paneWanted) {
    BodyLayout layout;
    // Wide enough for both, so paneWanted has no say here, and compact is judged by what is left
    // for the list.
    if (width >= kSideBySideFrom) {
        layout.listWidth = width - kPaneWidth - kPaneGap;
        layout.paneShown = true;
        layout.compact = layout.listWidth < kCompactBelow;
        return layout;
    }
    layout.compact = width < kCompactBelow;
    layout.listWidth = width;
    // Too narrow for both: the pane replaces the list, whose width becomes 0, while compact keeps
    // the value found from the full width.
    if (paneWanted) {
        layout.listShown = false;
        layout.paneShown = true;
        layout.paneFull = true;
        layout.listWidth = 0;
    }
    return layout;
}

}  // namespace corvane::widgets::room_list
