/*
 * Merges, prunes, filters and labels the people on the floor. The functions work from their
 * arguments and return new values, so the caller keeps the result and supplies the current time.
 * Ages are measured from movedAt. withPresence replaces an entry without comparing times, so a
 * caller that must ignore late updates has to ask presenceIsNewer first.
 */
#include "models/people/presence_map.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace corvane::models {

namespace {

// Gone people stay this long so that a checkout still shows for the day.
constexpr qint64 kGoneKeptMicros = 20LL * 3600 * 1'000'000;
constexpr qint64 kStaleMicros = 3600LL * 1'000'000;
constexpr qint64 kMinuteMicros = 60LL * 1'000'000;

// Equal people give false both ways round, as the sort requires. The number is compared only
// between patients, the name only between the others.
bool presenceOrder(const Presence& a, const Presence& b) {
    if (a.isPatient() != b.isPatient()) return a.isPatient();
    if (a.isPatient()) return a.n() < b.n();
    // QString's operator< compares code units, which is the order wanted here.
    return a.name() < b.name();
}

QList<Presence> sorted(QList<Presence> list) {
    // A stable sort keeps people who compare equal in the order they came in.
    std::stable_sort(list.begin(), list.end(), presenceOrder);
    return list;
}

}  // namespace

PresenceMap withPresence(const PresenceMap& map, const Presence& presence) {
    if (!presence.isReset()) {
        PresenceMap copy = map;
        // QMap shares its data until written to, so this insert detaches the copy and leaves the
        // caller's map as it was.
        copy.insert(presence.key(), presence);
        return copy;
    }
    PresenceMap result;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        if (!it.value().isPatient() || it.value().movedAt() > presence.movedAt()) result.insert(it.key(), it.value());
    // An older marker passes the loop, being no patient, and is overwritten here because both have
    // the key "reset".
    result.insert(presence.key(), presence);
    return result;
}

PresenceMap prunePresence(const PresenceMap& map, Timestamp now) {
    PresenceMap result;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const Presence& p = it.value();
        // Exactly 20 hours is still kept, and so is a move time in the future, whose age is
        // negative.
        if (p.isReset() || !p.gone() || p.movedAt().microsTo(now) <= kGoneKeptMicros) result.insert(it.key(), p);
    }
    return result;
}

std::optional<Timestamp> presenceResetAt(const PresenceMap& map) {
    // This text must match the key that Presence::key gives the marker.
    const auto it = map.constFind(QStringLiteral("reset"));
    if (it == map.cend()) return std::nullopt;
    return it.value().movedAt();
}

bool presenceIsNewer(const Presence& incoming, const std::optional<Presence>& stored) {
    return !stored || incoming.movedAt() > stored->movedAt();
}

QList<Presence> presentIn(const QList<Presence>& presences, const std::optional<QString>& room) {
    QList<Presence> result;
    // No room matches only no room here, not an empty room text; unplaced accepts both.
    for (const auto& p : presences)
        if (!p.gone() && p.room() == room) result.append(p);
    return sorted(std::move(result));
}

QList<Presence> unplaced(const QList<Presence>& presences) {
    QList<Presence> result;
    for (const auto& p : presences)
        if (!p.gone() && (!p.room() || p.room()->isEmpty())) result.append(p);
    return sorted(std::move(result));
}

// Keeps the input order and includes gone people. The reset marker has an empty name, so it drops
// out unless the staff names contain an empty one.
QList<Presence> knownPeople(const QList<Presence>& presences, const QStringList& staffNames) {
    QList<Presence> result;
    for (const auto& p : presences)
        if (p.isPatient() || staffNames.contains(p.name())) result.append(p);
    return result;
}

int nextPatientNumber(const QList<Presence>& presences) {
    int highest = 0;
    for (const auto& p : presences)
        if (p.isPatient()) highest = std::max(highest, p.n());
    // Held at the top so a hostile number cannot overflow.
    return highest == std::numeric_limits<int>::max() ? highest : highest + 1;
}

std::optional<std::chrono::microseconds> patientRemaining(const Presence& presence,
                                                          const QList<RoomStateButton>& patientStates, Timestamp now) {
    if (!presence.isPatient() || presence.gone() || !presence.state()) return std::nullopt;
    for (const auto& b : patientStates) {
        // The first button with the state's id decides, even when it has no countdown.
        if (b.id() != *presence.state()) continue;
        if (!b.countdown()) return std::nullopt;
        // Counted from the last mark, or from the last move without marks: a state begun at 10:00
        // with 15 minutes gives minus 5 minutes at 10:20.
        const Timestamp deadline = timestampPlus(presence.stateSince(), *b.countdown());
        return std::chrono::microseconds(now.microsTo(deadline));
    }
    return std::nullopt;
}

QString personLabel(const Presence& presence, const QString& noun) {
    if (!presence.isPatient()) return presence.name();
    const QString n = QString::number(presence.n());
    if (!presence.name().isEmpty()) return presence.name() + QStringLiteral(" (#") + n + u')';
    return noun + QStringLiteral(" #") + n;
}

QString staffMonogram(const QString& name) {
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    QString result;
    int taken = 0;
    for (const QString& word : name.split(kSpaces, Qt::SkipEmptyParts)) {
        QList<char32_t> kept;
        // Going through UCS-4 keeps a letter outside the basic plane whole instead of splitting it
        // into two surrogates.
        for (char32_t c : word.toUcs4())
            if (QChar::isLetterOrNumber(c)) kept.append(c);
        // A word without letters or digits uses up neither of the two places: "Anna - Berg" gives
        // "AB".
        if (kept.isEmpty()) continue;
        result += QString::fromUcs4(&kept.first(), 1).toUpper();
        if (++taken == 2) break;
    }
    return result;
}

QString seenAgo(const Presence& presence, Timestamp now) {
    // Division drops the remainder: 59 minutes 59 seconds shows as "59m ago", and 125 minutes as
    // "2h ago".
    const qint64 minutes = presence.movedAt().microsTo(now) / kMinuteMicros;
    if (minutes >= 60) return QString::number(minutes / 60) + QStringLiteral("h ago");
    return QString::number(std::max<qint64>(0, minutes)) + QStringLiteral("m ago");
}

bool staffPlaceStale(const Presence& presence, Timestamp now) {
    return presence.isStaff() && !presence.gone() && presence.room().has_value() && !presence.room()->isEmpty() &&
           presence.movedAt().microsTo(now) >= kStaleMicros;
}

}  // namespace corvane::models
