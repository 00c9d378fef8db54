/*
 * Writes a presence as a page's text and tag, and rebuilds it from a page that arrives. The tag
 * holds the kind, times, room, trail and marks, plus a patient's number, name and state. A staff
 * name is not in the tag: the reader takes it from the value of the tagged item. Writer and reader
 * share token names and must change together, and free text is stripped of ";" before it enters a
 * token.
 */
#include "models/people/presence_page.h"

#include "models/core/field_count.h"
#include "models/core/whole_number.h"
#include "models/layout/tag_grammar.h"

#include <algorithm>
#include <limits>

namespace corvane::models {

static_assert(fieldCount<PresenceData>() == 11,
              "a new field of PresenceData: give it its place in the presence tag, written and read here");

namespace {

// An empty room text counts as no room throughout the composing side.
bool hasRoom(const Presence& p) { return p.room() && !p.room()->isEmpty(); }

template <typename T>
QString codes(const QList<T>& list) {
    QStringList parts;
    for (const auto& e : list) parts << e.code();
    // The cleaned rooms and labels hold no "|", so splitting gives back the same pieces:
    // "A@100~160|B@160~200" is two stops.
    return parts.join(u'|');
}

template <typename T>
QList<T> parseCodes(const std::optional<QString>& value) {
    QList<T> result;
    if (!value) return result;
    for (const QString& piece : value->split(u'|'))
        if (auto e = T::parse(piece)) result.append(*e);
    return result;
}

// The value goes in as it is, so free text must pass through presenceSafe first, or a ";" inside
// it would end the token early.
QString token(const QString& key, const QString& value) { return key + u'=' + value + u';'; }

}  // namespace

PresenceComposed presenceComposed(const Presence& p) {
    if (p.isReset()) {
        const QString words = QStringLiteral("Numbers reset");
        return {words, {presenceTag(p), QString()}, {words, QString()}};
    }
    // Patient 7, named "Blue coat", in "Lab" with the state "Ready" reads "#7 (Blue coat) → Lab ·
    // Ready"; a staff member "Ann" without a room reads "Ann off the plan".
    const QString who = p.isPatient() ? u'#' + QString::number(p.n()) : presenceSafe(p.name());
    const QString namePart =
        p.isPatient() && !p.name().isEmpty() ? QStringLiteral(" (") + presenceSafe(p.name()) + u')' : QString();
    QString place;
    // The last branch dereferences the room, so the cases before it must catch everyone who has
    // none.
    if (!p.isPatient() && (p.gone() || !hasRoom(p)))
        place = QStringLiteral("off the plan");
    else if (p.isPatient() && p.gone())
        place = QStringLiteral("checked out");
    else if (p.isPatient() && !hasRoom(p))
        place = QStringLiteral("waiting");
    else
        place = presenceSafe(*p.room());
    // The arrow leads only to a room; the fixed phrases follow a plain space.
    const QString separator = p.gone() || !hasRoom(p) ? QStringLiteral(" ") : QStringLiteral(" \u2192 ");
    const QString statePart = p.isPatient() && !p.gone() && !p.stateWords().isEmpty()
                                  ? QStringLiteral(" \u00B7 ") + presenceSafe(p.stateWords())
                                  : QString();
    return {who + namePart + separator + place + statePart, {presenceTag(p), QString()}, {who, place}};
}

QString presenceTag(const Presence& p) {
    // The bare "presence" token is what isPresenceItem looks for.
    QString tag = QStringLiteral("status;presence;") + token(QStringLiteral("kind"), presenceKindCode(p.kind()));
    // The marker's time travels as "since", and the reader passes that value to Presence::reset,
    // which restores it as movedAt.
    if (p.isReset()) return tag + token(QStringLiteral("since"), p.movedAt().toIsoUtc()) + QStringLiteral("gone;");
    if (p.isPatient()) {
        tag += token(QStringLiteral("n"), QString::number(p.n()));
        if (!p.name().isEmpty()) tag += token(QStringLiteral("label"), presenceSafe(p.name()));
        // The label depends on the state: without a state neither is written, and the reader
        // ignores a label that comes alone.
        if (p.state() && !p.state()->isEmpty()) {
            tag += token(QStringLiteral("state"), presenceSafe(*p.state()));
            if (!p.stateLabel().isEmpty()) tag += token(QStringLiteral("slabel"), presenceSafe(p.stateLabel()));
        }
    }
    if (!p.trail().isEmpty()) tag += token(QStringLiteral("trail"), codes(p.trail()));
    if (!p.marks().isEmpty()) tag += token(QStringLiteral("marks"), codes(p.marks()));
    if (hasRoom(p) && !p.gone()) tag += token(QStringLiteral("room"), presenceSafe(*p.room()));
    tag += token(QStringLiteral("since"), p.since().toIsoUtc());
    if (p.gone()) tag += QStringLiteral("gone;");
    return tag;
}

bool isPresenceItem(const notifications::LayoutItem& item) {
    return hasTagToken(item.tag(), QStringLiteral("presence"));
}

bool isPresenceSignal(const NotifySignalBroadcasted& page) {
    return std::any_of(page.composedMessage().cbegin(), page.composedMessage().cend(), isPresenceItem);
}

std::optional<Presence> presenceOfSignal(const NotifySignalBroadcasted& page, std::optional<Timestamp> now) {
    const auto& items = page.composedMessage();
    // Only the first tagged item of a page is read.
    const auto it = std::find_if(items.cbegin(), items.cend(), isPresenceItem);
    if (it == items.cend()) return std::nullopt;
    const QString& tag = it->tag();
    const auto value = [&](const char* key) { return tagValue(tag, QString::fromLatin1(key)); };

    const auto kind = presenceKindFromCode(value("kind").value_or(QString()));
    if (!kind) return std::nullopt;
    // The page's own time orders updates on every receiver; the sender's movedAt does not travel.
    const Timestamp movedAt = page.created().value_or(now.value_or(Timestamp::now()));
    const auto sinceText = value("since");
    // A missing or unreadable start falls back to the update's own time, so it does not cost the
    // whole presence.
    const Timestamp since = (sinceText ? Timestamp::parse(*sinceText) : std::nullopt).value_or(movedAt);
    // Must come before the checks below, since a marker has neither a number nor a name.
    if (*kind == PresenceKind::reset) return Presence::reset(since);

    const bool gone = hasTagToken(tag, QStringLiteral("gone"));
    // Someone gone has no room, even if the tag names one.
    const std::optional<QString> room = gone ? std::nullopt : value("room");
    auto trail = parseCodes<PresenceStop>(value("trail"));
    auto marks = parseCodes<PresenceMark>(value("marks"));

    if (*kind == PresenceKind::patient) {
        const auto n = parseWholeNumber(value("n").value_or(QString()));
        // The range is checked before the cast to int, so 3000000000 is refused instead of turning
        // into another patient's number. The number makes up the patient's key, so there is no
        // fallback for it.
        if (!n || *n <= 0 || *n > std::numeric_limits<int>::max()) return std::nullopt;
        const auto state = value("state");
        const QString stateLabel = state ? value("slabel").value_or(QString()) : QString();
        return Presence({.kind = *kind,
                         .n = int(*n),
                         .name = value("label").value_or(QString()),
                         .room = room,
                         .since = since,
                         .movedAt = movedAt,
                         .gone = gone,
                         .state = state,
                         .stateLabel = stateLabel,
                         .trail = std::move(trail),
                         .marks = std::move(marks)});
    }
    // Only staff get this far. Their state and label stay empty, as the writer sends those for
    // patients only.
    const QString name = it->value().trimmed();
    if (name.isEmpty()) return std::nullopt;
    return Presence({.kind = *kind,
                     .name = name,
                     .room = room,
                     .since = since,
                     .movedAt = movedAt,
                     .gone = gone,
                     .trail = std::move(trail),
                     .marks = std::move(marks)});
}

}  // namespace corvane::models
