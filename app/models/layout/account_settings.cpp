/*
 * Backs the account settings with an immutable shared payload: getters read it through _d(), and
 * copyWith builds a new payload instead of altering the old one. Channel sounds sit in a small
 * list searched from the front, which keeps insertion order and one entry per channel. Equality
 * ignores the order of sounds but not of timers, and the hash is kept coarse enough to agree with
 * it. Timer lengths are in seconds throughout, and roomTimerWords turns one into display text.
 */
#include "models/layout/account_settings.h"

#include <QHashFunctions>
#include <QStringList>

namespace corvane::models {

namespace {

QString optionalBoolText(std::optional<bool> v) {
    if (!v) return QStringLiteral("null");
    return *v ? QStringLiteral("true") : QStringLiteral("false");
}

// Used with ", " for display and with "," for comparing; an empty list gives an empty text.
QString joinedTimers(const QList<int>& timers, const QString& separator) {
    QStringList parts;
    parts.reserve(timers.size());
    for (int t : timers) parts << QString::number(t);
    return parts.join(separator);
}

}  // namespace

// Goes through insert so that ids stay unique: {"a", 1}, {"b", 2}, {"a", 3} leaves a with 3 in
// first place, then b.
ChannelSounds::ChannelSounds(std::initializer_list<Entry> entries) {
    for (const auto& e : entries) insert(e.first, e.second);
}

// Ids are compared letter for letter, so "Desk" and "desk" are two channels.
qsizetype ChannelSounds::_indexOf(const QString& channelId) const {
    for (qsizetype i = 0; i < _entries.size(); ++i)
        if (_entries[i].first == channelId) return i;
    return -1;
}

std::optional<int> ChannelSounds::value(const QString& channelId) const {
    const qsizetype i = _indexOf(channelId);
    if (i < 0) return std::nullopt;
    return _entries[i].second;
}

void ChannelSounds::insert(const QString& channelId, int sound) {
    const qsizetype i = _indexOf(channelId);
    if (i >= 0)
        _entries[i].second = sound;
    else
        _entries.append({channelId, sound});
}

bool ChannelSounds::remove(const QString& channelId) {
    const qsizetype i = _indexOf(channelId);
    if (i < 0) return false;
    _entries.removeAt(i);
    return true;
}

// One direction is enough because ids are unique within a map: with equal sizes, a missing id in b
// gives nullopt, which differs from every sound.
bool operator==(const ChannelSounds& a, const ChannelSounds& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [id, sound] : a.entries())
        if (b.value(id) != sound) return false;
    return true;
}

bool sameChannelSounds(const ChannelSounds& a, const ChannelSounds& b) { return a == b; }

// Shares the payload of empty() instead of allocating one for each default object.
AccountSettings::AccountSettings() : SharedRecord(empty()._payload()) {}

AccountSettings::AccountSettings(std::optional<bool> lanEnabled, ChannelSounds channelSounds, QList<int> roomTimers,
                                 std::optional<bool> pagesPlacePatients, std::optional<bool> offerReplies,
                                 std::optional<bool> multipleRooms)
    : SharedRecord(AccountSettingsData{lanEnabled, std::move(channelSounds), std::move(roomTimers), pagesPlacePatients,
                                       offerReplies, multipleRooms}) {}

const AccountSettings& AccountSettings::empty() {
    // Must use the private pointer constructor: the default constructor calls empty() itself and
    // would re-enter this initialisation.
    static const AccountSettings kEmpty(std::make_shared<const AccountSettingsData>());
    return kEmpty;
}

AccountSettings AccountSettings::copyWith(const Changes& c) const {
    // Nothing to change, so the copy keeps sharing the current payload.
    if (!c.lanEnabled && !c.channelSounds && !c.roomTimers && !c.pagesPlacePatients && !c.offerReplies &&
        !c.multipleRooms)
        return *this;
    AccountSettingsData next = _d();
    if (c.lanEnabled) next.lanEnabled = c.lanEnabled;
    // An empty map or list that is given still counts as a change, which is how sounds or timers
    // are cleared.
    if (c.channelSounds) next.channelSounds = *c.channelSounds;
    if (c.roomTimers) next.roomTimers = *c.roomTimers;
    if (c.pagesPlacePatients) next.pagesPlacePatients = c.pagesPlacePatients;
    if (c.offerReplies) next.offerReplies = c.offerReplies;
    if (c.multipleRooms) next.multipleRooms = c.multipleRooms;
    return AccountSettings(std::make_shared<const AccountSettingsData>(std::move(next)));
}

const QList<int>& AccountSettings::defaultRoomTimers() {
    // In seconds, from 5 minutes to 1 hour.
    static const QList<int> kDefault{300, 600, 900, 1200, 1800, 2700, 3600};
    return kDefault;
}

QList<int> AccountSettings::roomTimersOrDefault() const {
    return _d().roomTimers.isEmpty() ? defaultRoomTimers() : _d().roomTimers;
}

QString AccountSettings::toString() const {
    QStringList sounds;
    for (const auto& [id, sound] : _d().channelSounds) sounds << id + QStringLiteral(": ") + QString::number(sound);
    return QStringLiteral("AccountSettings(lanEnabled: ") + optionalBoolText(_d().lanEnabled) +
           QStringLiteral(", channelSounds: {") + sounds.join(QStringLiteral(", ")) +
           QStringLiteral("}, roomTimers: [") + joinedTimers(_d().roomTimers, QStringLiteral(", ")) +
           QStringLiteral("], pagesPlacePatients: ") + optionalBoolText(_d().pagesPlacePatients) +
           QStringLiteral(", offerReplies: ") + optionalBoolText(_d().offerReplies) +
           QStringLiteral(", multipleRooms: ") + optionalBoolText(_d().multipleRooms) + QStringLiteral(")");
}

// Joined texts are equal exactly when the lists are, since a number holds no comma: {5, 10} gives
// "5,10" and {51, 0} gives "51,0".
bool operator==(const AccountSettings& a, const AccountSettings& b) {
    if (a.isSameAs(b)) return true;
    return a.lanEnabled() == b.lanEnabled() && a.pagesPlacePatients() == b.pagesPlacePatients() &&
           a.offerReplies() == b.offerReplies() && a.multipleRooms() == b.multipleRooms() &&
           a.channelSounds() == b.channelSounds() &&
           joinedTimers(a.roomTimers(), QStringLiteral(",")) == joinedTimers(b.roomTimers(), QStringLiteral(","));
}

size_t qHash(const AccountSettings& s, size_t seed) {
    // -1 stands for an unset switch so that unset, false and true hash apart.
    const auto flag = [](std::optional<bool> v) { return v ? int(*v) : -1; };
    // Only the number of sounds goes in, because equal maps may list them in different orders.
    // Timers are left out, so settings that differ just there share a hash and are told apart by
    // operator==.
    return qHashMulti(seed, flag(s.lanEnabled()), s.channelSounds().size(), flag(s.pagesPlacePatients()),
                      flag(s.offerReplies()), flag(s.multipleRooms()));
}

const char* AccountSettingsUnreachable::what() const noexcept {
    return "AccountSettingsUnreachable: the settings query did not reach the server";
}

QString AccountSettingsUnreachable::toString() const { return QString::fromLatin1(what()); }

QString roomTimerWords(int seconds) {
    // The largest unit that divides evenly wins: 7200 gives "2 h", 5400 gives "90 min", 90 gives
    // "1:30", and 0 gives "0 h".
    if (seconds % 3600 == 0) return QString::number(seconds / 3600) + QStringLiteral(" h");
    if (seconds % 60 == 0) return QString::number(seconds / 60) + QStringLiteral(" min");
    const int minutes = seconds / 60;
    const int rest = seconds % 60;
    // Division drops the sign below one minute: -30 has minutes 0 and rest -30, so the minus is
    // added here for "-0:30". For -90 the minutes are already -1, giving "-1:30".
    const QString sign = (seconds < 0 && minutes == 0) ? QStringLiteral("-") : QString();
    return sign + QString::number(minutes) + QStringLiteral(":") +
           QStringLiteral("%1").arg(rest < 0 ? -rest : rest, 2, 10, QLatin1Char('0'));
}

}  // namespace corvane::models
