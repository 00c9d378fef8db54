// Reads any text as the staff register's settings layout and as one staff
// item's tag, then works the register and writes it back.

#include "fuzz_input.h"
#include "models/layout/layout.h"
#include "models/people/staff_day.h"

using namespace corvane::models;

namespace corvane::fuzz::staff_day_fuzz {

// Sends the same text down two paths: first as the tag of a single item, which may or may not
// yield an entry, then as JSON for a whole register. The tag path runs for every input, while the
// register path needs text that parses.
int run(const uint8_t* data, size_t size) {
    const std::string_view text = corvane::fuzz::asText(data, size);
    // A fixed time instead of the clock, so the same input takes the same path on each run.
    const Timestamp now = Timestamp::fromMSecs(1'700'000'000'000);
    const QString tag = QString::fromUtf8(text.data(), qsizetype(text.size()));
    if (const auto entry = StaffDayEntry::fromItem(LayoutItem(QStringLiteral("Ann"), 0, QStringLiteral("none"), tag))) {
        corvane::fuzz::dumpAll(entry->toItem(0).toJson());
        // The map is keyed by the entry's own name, the same name the two lookups below pass in.
        const StaffDays one = StaffDays().copyWith({.entries = QMap<QString, StaffDayEntry>{{entry->name(), *entry}}});
        (void)staffDayCaption(one, entry->name(), entry->since());
        (void)one.lunchOver(entry->name(), now);
    }
    (void)cleanStaffReason(tag);
    (void)tellName(tag);
    const auto json = parseJson(text);
    if (!json) return 0;
    StaffDays days = StaffDays::fromLayout(Layout::fromJson(*json));
    for (auto it = days.entries().cbegin(); it != days.entries().cend(); ++it)
        (void)staffDayCaption(days, it.key(), it.value().since());
    // Each step works on the register the one before it returned, so pruning and the new day also
    // meet Bob's lunch.
    days = days.lunch(QStringLiteral("Bob"), now).pruned(now).newDay(now);
    for (const auto& set : days.toSets()) corvane::fuzz::dumpAll(set.toJson());
    return 0;
}

}  // namespace corvane::fuzz::staff_day_fuzz
