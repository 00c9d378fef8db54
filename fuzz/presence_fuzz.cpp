// Reads any text as a presence page (split at its first NUL byte into the
// tagged item's tag and value), as a stored presence and as trail codes.

#include "fuzz_input.h"
#include "models/people/presence.h"
#include "models/people/presence_map.h"
#include "models/people/presence_page.h"
#include "models/rooms/room_signals.h"

using namespace corvane::models;

namespace corvane::fuzz::presence_fuzz {

int run(const uint8_t* data, size_t size) {
    const std::string_view text = corvane::fuzz::asText(data, size);
    // Without a NUL the whole text is the tag and the value is empty. That case needs its own
    // branch: npos + 1 wraps to 0, and substr would return the whole text as the value as well.
    // For "a", NUL, "b" the tag is "a" and the value "b".
    const size_t nul = text.find('\0');
    const std::string_view tagPart = text.substr(0, nul);
    const std::string_view valuePart = nul == std::string_view::npos ? std::string_view() : text.substr(nul + 1);
    // fromUtf8 puts a replacement character where bytes are not valid UTF-8, so any input yields a
    // usable string.
    const QString tag = QString::fromUtf8(tagPart.data(), qsizetype(tagPart.size()));
    const QString value = QString::fromUtf8(valuePart.data(), qsizetype(valuePart.size()));

    SignalFields fields;
    // A fixed time, so that a given input takes the same path on each run.
    fields.created = Timestamp::fromMSecs(1'700'000'000'000);
    fields.composedMessage << notifications::LayoutItem(0, value, QStringLiteral("none"), tag);
    const NotifySignalBroadcasted page(fields, QStringLiteral("id"));
    (void)isPresenceSignal(page);
    (void)isAlertingStatusSignal(page);
    (void)stateOfStatusSignal(page);
    if (const auto p = presenceOfSignal(page, Timestamp())) {
        const PresenceComposed c = presenceComposed(*p);
        (void)presenceTag(p->movedTo(value, p->movedAt()).withMark(value, p->since()));
        corvane::fuzz::dumpAll(p->toJson());
        (void)Presence::fromJson(p->toJson());
        // A map of one person, pruned at that person's own move time.
        PresenceMap map = withPresence({}, *p);
        map = prunePresence(map, p->movedAt());
        (void)nextPatientNumber(map.values());
        (void)seenAgo(*p, Timestamp());
        (void)staffMonogram(p->name());
        (void)c.message.size();
    }
    (void)PresenceStop::parse(tag);
    (void)PresenceMark::parse(tag);
    // The full text, NUL included, is tried as stored JSON whether or not the page above held a
    // presence.
    if (const auto json = parseJson(text))
        if (const auto p = Presence::fromJson(*json)) corvane::fuzz::dumpAll(p->toJson());
    return 0;
}

}  // namespace corvane::fuzz::presence_fuzz
