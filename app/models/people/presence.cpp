#include "models/people/presence.h"

#include "models/core/whole_number.h"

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
    if (!s || *s > kMaxPresenceEpochSeconds || *s < -kMaxPresenceEpochSeconds) return std::nullopt;
    return Timestamp::fromMicros(*s * 1'000'000);
}

std::optional<Timestamp> timeOf(const Json& map, std::string_view key) {
    const Json* v = exact(map, key);
    if (!v || v->is_null()) return std::nullopt;
    return Timestamp::parse(textOf(v));
}

// Trimmed text, none when missing or blank.
std::optional<QString> optionalText(const Json& map, std::string_view key) {
    const QString t = textOf(exact(map, key)).trimmed();
    if (t.isEmpty()) return std::nullopt;
    return t;
}

template <typename T>
QList<T> newest(QList<T> list, int max) {
    if (list.size() > max) list.remove(0, list.size() - max);
    return list;
}

QString removeAll(QString text, QStringView chars) {
    text.removeIf([chars](QChar c) { return chars.contains(c); });
    return text.trimmed();
}

}  // namespace

QString presenceSafe(const QString& text) { return removeAll(text, u";"); }

QString trailSafe(const QString& text) { return removeAll(text, u"|@~;"); }

QString presenceKindCode(PresenceKind kind) {
    switch (kind) {
        case PresenceKind::patient: return QStringLiteral("patient");
        case PresenceKind::staff: return QStringLiteral("staff");
        case PresenceKind::reset: return QStringLiteral("reset");
    }
    return {};
}

std::optional<PresenceKind> presenceKindFromCode(const QString& text) {
    const QString code = text.trimmed().toLower();
    for (PresenceKind k : {PresenceKind::patient, PresenceKind::staff, PresenceKind::reset})
        if (code == presenceKindCode(k)) return k;
    return std::nullopt;
}

// --- PresenceStop / PresenceMark ---------------------------------------------

Json PresenceStop::toJson() const {
    Json j = Json::object();
    if (_room) j["room"] = toUtf8(*_room);
    j["from"] = toUtf8(_from.toIsoUtc());
    j["to"] = toUtf8(_to.toIsoUtc());
    return j;
}

std::optional<PresenceStop> PresenceStop::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto from = timeOf(value, "from");
    const auto to = timeOf(value, "to");
    if (!from || !to) return std::nullopt;
    return PresenceStop(optionalText(value, "room"), *from, *to);
}

QString PresenceStop::code() const {
    return trailSafe(_room.value_or(QString())) + u'@' + QString::number(epochSeconds(_from)) + u'~' +
           QString::number(epochSeconds(_to));
}

std::optional<PresenceStop> PresenceStop::parse(const QString& code) {
    const qsizetype at = code.lastIndexOf(u'@');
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
    if (at < 1) return std::nullopt;
    const auto time = fromEpochSeconds(QStringView(code).mid(at + 1));
    if (!time) return std::nullopt;
    return PresenceMark(code.left(at).trimmed(), *time);
}

// --- Presence ----------------------------------------------------------------

Presence::Presence() = default;

Presence::Presence(PresenceData data) : SharedRecord(std::move(data)) {}

Presence Presence::reset(Timestamp at) {
    return Presence({.kind = PresenceKind::reset, .since = at, .movedAt = at, .gone = true});
}

QString Presence::key() const {
    switch (_d().kind) {
        case PresenceKind::patient: return QStringLiteral("p") + QString::number(_d().n);
        case PresenceKind::reset: return QStringLiteral("reset");
        case PresenceKind::staff: break;
    }
    return QStringLiteral("s:") + _d().name;
}

QString Presence::display() const {
    if (!isPatient() || !_d().name.isEmpty()) return _d().name;
    return QStringLiteral("#") + QString::number(_d().n);
}

QString Presence::stateWords() const {
    if (!_d().stateLabel.isEmpty()) return _d().stateLabel;
    return _d().state.value_or(QString());
}

Timestamp Presence::stateSince() const { return _d().marks.isEmpty() ? _d().movedAt : _d().marks.last().at(); }

QString Presence::toString() const {
    return QStringLiteral("Presence(") + key() + u' ' + _d().room.value_or(QStringLiteral("-")) +
           (_d().gone ? QStringLiteral(" gone") : QString()) + u')';
}

Presence Presence::copyWith(const Changes& c) const {
    if (!c.name && !c.room && !c.clearRoom && !c.movedAt && !c.gone && !c.state && !c.stateLabel && !c.trail &&
        !c.marks)
        return *this;
    PresenceData next = _d();
    if (c.name) next.name = *c.name;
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
    if (!sameRoom && !(!_d().room && !isPatient())) {
        QList<PresenceStop> trail = _d().trail;
        trail.append(PresenceStop(_d().room, _d().movedAt, at));
        next.trail = newest(std::move(trail), kMaxTrail);
    }
    next.room = room;
    next.movedAt = at;
    next.gone = false;
    return Presence(std::make_shared<const PresenceData>(std::move(next)));
}

Json Presence::toJson() const {
    Json j = Json::object();
    j["kind"] = toUtf8(presenceKindCode(_d().kind));
    j["n"] = _d().n;
    j["name"] = toUtf8(_d().name);
    if (_d().room) j["room"] = toUtf8(*_d().room);
    j["since"] = toUtf8(_d().since.toIsoUtc());
    j["movedAt"] = toUtf8(_d().movedAt.toIsoUtc());
    if (_d().gone) j["gone"] = true;
    if (_d().state) j["state"] = toUtf8(*_d().state);
    if (!_d().stateLabel.isEmpty()) j["stateLabel"] = toUtf8(_d().stateLabel);
    if (!_d().trail.isEmpty()) {
        Json list = Json::array();
        for (const auto& stop : _d().trail) list.push_back(stop.toJson());
        j["trail"] = std::move(list);
    }
    if (!_d().marks.isEmpty()) {
        Json list = Json::array();
        for (const auto& mark : _d().marks) list.push_back(mark.toJson());
        j["marks"] = std::move(list);
    }
    return j;
}

std::optional<Presence> Presence::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    const auto kind = presenceKindFromCode(textOf(exact(value, "kind")));
    const auto since = timeOf(value, "since");
    const auto movedAt = timeOf(value, "movedAt");
    if (!kind || !since || !movedAt) return std::nullopt;
    if (*kind == PresenceKind::reset) return reset(*movedAt);

    // A number outside the int range is as unusable as one that does not parse.
    const auto parsedN = parseWholeNumber(textOf(exact(value, "n")));
    const int n =
        (parsedN && *parsedN >= std::numeric_limits<int>::min() && *parsedN <= std::numeric_limits<int>::max())
            ? int(*parsedN)
            : 0;
    const QString name = textOf(exact(value, "name")).trimmed();
    if (*kind == PresenceKind::staff && name.isEmpty()) return std::nullopt;
    if (*kind == PresenceKind::patient && n <= 0) return std::nullopt;

    const Json* gone = exact(value, "gone");
    QList<PresenceStop> trail;
    if (const Json* list = exact(value, "trail"); list && list->is_array())
        for (const auto& e : *list)
            if (auto stop = PresenceStop::fromJson(e)) trail.append(*stop);
    QList<PresenceMark> marks;
    if (const Json* list = exact(value, "marks"); list && list->is_array())
        for (const auto& e : *list)
            if (auto mark = PresenceMark::fromJson(e)) marks.append(*mark);

    return Presence({.kind = *kind,
                     .n = n,
                     .name = name,
                     .room = optionalText(value, "room"),
                     .since = *since,
                     .movedAt = *movedAt,
                     .gone = gone && gone->is_boolean() && gone->get<bool>(),
                     .state = optionalText(value, "state"),
                     .stateLabel = textOf(exact(value, "stateLabel")).trimmed(),
                     .trail = std::move(trail),
                     .marks = std::move(marks)});
}

size_t qHash(const Presence& p, size_t seed) {
    return qHashMulti(seed, int(p.kind()), p.n(), p.name(), p.room().value_or(QString()), p.room().has_value(),
                      p.since().micros(), p.movedAt().micros(), p.gone(), p.state().value_or(QString()), p.stateLabel(),
                      p.trail().size(), p.marks().size());
}

}  // namespace corvane::models
