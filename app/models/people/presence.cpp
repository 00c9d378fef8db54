/*
 * Holds the records for people on the floor and turns them into text and back. The cached JSON is
 * written and read by walking one field list, where overloads picked by each member's type decide
 * whether a value is blank, how it is stored and how it is read back. Stops and marks also have a
 * compact code with whole-second times; separators are stripped from their texts first, so the
 * code can be split again. A change never edits an existing record: it copies the shared data,
 * alters the copy and wraps it in a new presence.
 */
#include "models/people/presence.h"

#include "models/core/whole_number.h"
#include "models/people/presence_fields.h"

#include <QHashFunctions>

#include <limits>

namespace corvane::models {

namespace {

// Seconds beyond this many from the epoch lie outside the representable
// date-times (100 million days), so codes carrying them are unreadable.
constexpr qint64 kMaxPresenceEpochSeconds = 8'640'000'000'000;

// Whole seconds since the epoch, fractions dropped toward zero.
qint64 epochSeconds(Timestamp t) { return t.micros() / 1'000'000; }

std::optional<Timestamp> fromEpochSeconds(QStringView text) {
    const auto s = parseWholeNumber(text);
    // The range check has to come before the multiplication, which could otherwise overflow: at
    // the limit the product is 8.64e18, still below the qint64 maximum of about 9.22e18.
    if (!s || *s > kMaxPresenceEpochSeconds || *s < -kMaxPresenceEpochSeconds) return std::nullopt;
    return Timestamp::fromMicros(*s * 1'000'000);
}

std::optional<Timestamp> timeOf(const Json& map, std::string_view key) {
    const Json* v = exact(map, key);
    // A missing key and a JSON null both count as no time, before any parsing is tried.
    if (!v || v->is_null()) return std::nullopt;
    return Timestamp::parse(textOf(v));
}

// Trimmed text, none when missing or blank.
std::optional<QString> optionalText(const Json& map, std::string_view key) {
    const QString t = textOf(exact(map, key)).trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

// A field's value in the cached form; blank values of fields not always written are left out.
bool isBlank(PresenceKind) { return false; }
bool isBlank(int n) { return n == 0; }
bool isBlank(bool b) { return !b; }
bool isBlank(Timestamp) { return false; }
bool isBlank(const QString& text) { return text.isEmpty(); }
// Only missing text is blank here. A present but empty text is written as "" and comes back as
// none, because the reader trims it and drops empty text.
bool isBlank(const std::optional<QString>& text) { return !text; }
template <typename T>
bool isBlank(const QList<T>& list) {
    return list.isEmpty();
}

Json stored(PresenceKind kind) { return toUtf8(presenceKindCode(kind)); }
Json stored(int n) { return n; }
Json stored(bool b) { return b; }
Json stored(Timestamp t) { return toUtf8(t.toIsoUtc()); }
Json stored(const QString& text) { return toUtf8(text); }
// The empty fallback matters only for a row marked `always`; in other rows missing text is blank
// and is skipped before this call.
Json stored(const std::optional<QString>& text) { return toUtf8(text.value_or(QString())); }
template <typename T>
Json stored(const QList<T>& list) {
    Json out = Json::array();
    for (const T& e : list) out.push_back(e.toJson());
    return out;
}

// Reads a field back; false when it is missing or unusable (the member keeps its default,
// or what could be read: a list keeps its readable entries).
bool readStored(const Json& map, std::string_view key, PresenceKind& out) {
    const auto kind = presenceKindFromCode(textOf(exact(map, key)));
    // An unknown word leaves `out` untouched. The kind row is required, so the false result makes
    // fromJson drop the whole presence.
    if (kind) out = *kind;
    return kind.has_value();
}
bool readStored(const Json& map, std::string_view key, int& out) {
    // A number outside the int range is as unusable as one that does not parse.
    const auto n = parseWholeNumber(textOf(exact(map, key)));
    const bool fits = n && *n >= std::numeric_limits<int>::min() && *n <= std::numeric_limits<int>::max();
    // 3000000000 parses but exceeds the int maximum of 2147483647, so it ends as 0. For a patient
    // fromJson then refuses the record, since the number must be positive; staff are kept with 0.
    out = fits ? int(*n) : 0;
    return fits;
}
bool readStored(const Json& map, std::string_view key, bool& out) {
    // Only the JSON value true counts.
    const Json* v = exact(map, key);
    out = v && v->is_boolean() && v->get<bool>();
    // The result says whether a boolean was there, not what it was: a stored false is a successful
    // read.
    return v && v->is_boolean();
}
bool readStored(const Json& map, std::string_view key, Timestamp& out) {
    const auto t = timeOf(map, key);
    if (t) out = *t;
    return t.has_value();
}
bool readStored(const Json& map, std::string_view key, QString& out) {
    out = textOf(exact(map, key)).trimmed();
    // Empty text reports false, but no plain text row is required, so this alone does not drop the
    // presence. Staff without a name are refused later, in fromJson.
    return !out.isEmpty();
}
bool readStored(const Json& map, std::string_view key, std::optional<QString>& out) {
    out = optionalText(map, key);
    return out.has_value();
}
template <typename T>
bool readStored(const Json& map, std::string_view key, QList<T>& out) {
    // Entries are appended, so `out` must start empty, as it does in the fresh data that fromJson
    // fills.
    const Json* list = exact(map, key);
    if (!list || !list->is_array()) return false;
    for (const auto& e : *list)
        if (auto entry = T::fromJson(e)) out.append(*entry);
    return true;
}

template <typename T>
QList<T> newest(QList<T> list, int max) {
    // New entries are appended at the end, so the surplus is cut from the front: 13 entries with a
    // maximum of 12 lose the one at index 0.
    if (list.size() > max) list.remove(0, list.size() - max);
    return list;
}

QString removeAll(QString text, QStringView chars) {
    text.removeIf([chars](QChar c) { return chars.contains(c); });
    // Trimming comes after the removal, so a space laid bare by it goes too: "; Ann" becomes
    // "Ann".
    return text.trimmed();
}

}  // namespace

QString presenceSafe(const QString& text) { return removeAll(text, u";"); }

// Each of these characters has a role in the tag: "|" parts the codes of a list, "@" and "~" part
// the pieces of one code, and ";" ends the token.
QString trailSafe(const QString& text) { return removeAll(text, u"|@~;"); }

QString presenceKindCode(PresenceKind kind) {
    switch (kind) {
        case PresenceKind::patient: return QStringLiteral("patient");
        case PresenceKind::staff: return QStringLiteral("staff");
        case PresenceKind::reset: return QStringLiteral("reset");
    }
    // Reached only by a value outside the three enumerators. Without a default case, compilers
    // that check enum switches can report a kind that was added but not handled.
    return {};
}

std::optional<PresenceKind> presenceKindFromCode(const QString& text) {
    const QString code = text.trimmed().toLower();
    // Comparing with presenceKindCode keeps the words in one place, but a new kind must join this
    // list too, or its word will not be read.
    for (PresenceKind k : {PresenceKind::patient, PresenceKind::staff, PresenceKind::reset})
        if (code == presenceKindCode(k)) return k;
    return std::nullopt;
}

// --- PresenceStop / PresenceMark ---------------------------------------------

Json PresenceStop::toJson() const {
    Json j = Json::object();
    // Without a room the key is left out, and fromJson reads the missing key as no room again.
    if (_room) j["room"] = toUtf8(*_room);
    j["from"] = toUtf8(_from.toIsoUtc());
    j["to"] = toUtf8(_to.toIsoUtc());
    return j;
}

std::optional<PresenceStop> PresenceStop::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto from = timeOf(value, "from");
    const auto to = timeOf(value, "to");
    // Both ends of the stay are needed, while a missing room is a valid value.
    if (!from || !to) return std::nullopt;
    return PresenceStop(optionalText(value, "room"), *from, *to);
}

QString PresenceStop::code() const {
    // A stay in "Lab 2" from second 100 to second 160 gives "Lab 2@100~160"; without a room it is
    // "@100~160".
    return trailSafe(_room.value_or(QString())) + u'@' + QString::number(epochSeconds(_from)) + u'~' +
           QString::number(epochSeconds(_to));
}

std::optional<PresenceStop> PresenceStop::parse(const QString& code) {
    const qsizetype at = code.lastIndexOf(u'@');
    // An "@" at index 0 is accepted, as it is the code of a stay without a room.
    if (at < 0) return std::nullopt;
    const QStringList times = code.mid(at + 1).split(u'~');
    if (times.size() != 2) return std::nullopt;
    const auto from = fromEpochSeconds(times[0]);
    const auto to = fromEpochSeconds(times[1]);
    if (!from || !to) return std::nullopt;
    const QString room = code.left(at).trimmed();
    return PresenceStop(room.isEmpty() ? std::nullopt : std::optional<QString>(room), *from, *to);
}

Json PresenceMark::toJson() const {
    Json j = Json::object();
    j["label"] = toUtf8(_label);
    j["at"] = toUtf8(_at.toIsoUtc());
    return j;
}

std::optional<PresenceMark> PresenceMark::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto at = timeOf(value, "at");
    const QString label = textOf(exact(value, "label")).trimmed();
    if (!at || label.isEmpty()) return std::nullopt;
    return PresenceMark(label, *at);
}

QString PresenceMark::code() const { return trailSafe(_label) + u'@' + QString::number(epochSeconds(_at)); }

std::optional<PresenceMark> PresenceMark::parse(const QString& code) {
    const qsizetype at = code.lastIndexOf(u'@');
    // Unlike a stop, a mark needs something before the "@", so index 0 is refused along with a
    // missing "@".
    if (at < 1) return std::nullopt;
    const auto time = fromEpochSeconds(QStringView(code).mid(at + 1));
    if (!time) return std::nullopt;
    return PresenceMark(code.left(at).trimmed(), *time);
}

// --- Presence ----------------------------------------------------------------

Presence::Presence() = default;

Presence::Presence(PresenceData data) : SharedRecord(std::move(data)) {}

Presence Presence::reset(Timestamp at) {
    // The time goes into both fields because merging compares movedAt and presenceResetAt returns
    // it. Being gone keeps the marker out of presentIn and unplaced.
    return Presence({.kind = PresenceKind::reset, .since = at, .movedAt = at, .gone = true});
}

QString Presence::key() const {
    switch (_d().kind) {
        case PresenceKind::patient: return QStringLiteral("p") + QString::number(_d().n);
        case PresenceKind::reset: return QStringLiteral("reset");
        case PresenceKind::staff: break;
    }
    // The "s:" prefix keeps a staff member named "p12" or "reset" from taking the key of a patient
    // or of the marker.
    return QStringLiteral("s:") + _d().name;
}

QString Presence::display() const {
    // The reset marker is built without a name, so it displays as empty text.
    if (!isPatient() || !_d().name.isEmpty()) return _d().name;
    return QStringLiteral("#") + QString::number(_d().n);
}

QString Presence::stateWords() const {
    if (!_d().stateLabel.isEmpty()) return _d().stateLabel;
    return _d().state.value_or(QString());
}

// List order decides: the last mark counts even if an earlier one carries a later time.
Timestamp Presence::stateSince() const { return _d().marks.isEmpty() ? _d().movedAt : _d().marks.last().at(); }

QString Presence::toString() const {
    return QStringLiteral("Presence(") + key() + u' ' + _d().room.value_or(QStringLiteral("-")) +
           (_d().gone ? QStringLiteral(" gone") : QString()) + u')';
}

Presence Presence::copyWith(const Changes& c) const {
    // With nothing to change, the copy shares the same data. A field added to Changes must be
    // tested here as well, or a change to it alone would be ignored.
    if (!c.name && !c.room && !c.clearRoom && !c.movedAt && !c.gone && !c.state && !c.stateLabel && !c.trail &&
        !c.marks)
        return *this;
    PresenceData next = _d();
    if (c.name) next.name = *c.name;
    // An empty `room` means "leave it as it is", so removing the room needs its own flag.
    if (c.clearRoom)
        next.room.reset();
    else if (c.room)
        next.room = c.room;
    if (c.movedAt) next.movedAt = *c.movedAt;
    if (c.gone) next.gone = *c.gone;
    if (c.state) next.state = c.state;
    if (c.stateLabel) next.stateLabel = *c.stateLabel;
    if (c.trail) next.trail = *c.trail;
    if (c.marks) next.marks = *c.marks;
    return Presence(std::make_shared<const PresenceData>(std::move(next)));
}

Presence Presence::withMark(const QString& label, Timestamp at) const {
    if (label.trimmed().isEmpty()) return *this;
    QList<PresenceMark> marks = _d().marks;
    marks.append(PresenceMark(label, at));
    return copyWith({.marks = newest(std::move(marks), kMaxMarks)});
}

Presence Presence::movedTo(const std::optional<QString>& room, Timestamp at) const {
    PresenceData next = _d();
    const bool sameRoom = room == _d().room;
    // A patient without a room is waiting, and that wait is recorded as a stop without a room. For
    // staff, having no room means being off the plan, which leaves no stop.
    if (!sameRoom && !(!_d().room && !isPatient())) {
        QList<PresenceStop> trail = _d().trail;
        trail.append(PresenceStop(_d().room, _d().movedAt, at));
        next.trail = newest(std::move(trail), kMaxTrail);
    }
    next.room = room;
    // Set even when the room is unchanged: presenceIsNewer compares this time, so a later report
    // of the same room still counts as newer.
    next.movedAt = at;
    // A move brings back someone who was marked gone.
    next.gone = false;
    return Presence(std::make_shared<const PresenceData>(std::move(next)));
}

Json Presence::toJson() const {
    Json j = Json::object();
    forEachPresenceField([&](const auto& field) {
        const auto& value = _d().*field.member;
        // A patient still present has no "gone" key, and the reader's default of false restores
        // it. An empty name is written all the same, because its row is marked `always`.
        if (field.always || !isBlank(value)) j[std::string(field.key)] = stored(value);
    });
    return j;
}

std::optional<Presence> Presence::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    PresenceData d;
    bool usable = true;
    forEachPresenceField([&](const auto& field) {
        // The read must stand first in the condition: with `field.required` in front, optional
        // fields would never be read.
        if (!readStored(value, field.key, d.*field.member) && field.required) usable = false;
    });
    if (!usable) return std::nullopt;
    // A marker is rebuilt from movedAt alone; whatever else was stored with it is dropped.
    if (d.kind == PresenceKind::reset) return reset(d.movedAt);
    if (d.kind == PresenceKind::staff && d.name.isEmpty()) return std::nullopt;
    if (d.kind == PresenceKind::patient && d.n <= 0) return std::nullopt;
    return Presence(std::move(d));
}

size_t qHash(const Presence& p, size_t seed) {
    // Trail and marks add only their sizes, so presences that differ just in an entry share a hash
    // and equality has to tell them apart. Adding has_value separates no room from an empty one.
    return qHashMulti(seed, int(p.kind()), p.n(), p.name(), p.room().value_or(QString()), p.room().has_value(),
                      p.since().micros(), p.movedAt().micros(), p.gone(), p.state().value_or(QString()), p.stateLabel(),
                      p.trail().size(), p.marks().size());
}

}  // namespace corvane::models
