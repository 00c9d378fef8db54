/*
 * Counts refusals and keeps the details of the latest ones in a single JSON object. Each record()
 * call reads that object, puts the new entry in front, trims the list, raises the total and writes
 * everything back. The total keeps growing after old entries fall off the list, which is what
 * hasOverflowed() detects. Reading is lenient, so one damaged entry does not cost the others.
 */
#include "services/stores/refusal_record_store.h"

#include "services/stores/stored_json.h"

#include <algorithm>
#include <limits>

namespace corvane::services {

using models::Json;
using models::toUtf8;

// These names are stored and later compared as text in countInWindow(), so a changed name no
// longer matches entries already saved.
QString refusalKindName(RefusalKind kind) {
    return kind == RefusalKind::casing ? QStringLiteral("casing") : QStringLiteral("mismatch");
}

// The member names must stay the same as those fromJson() looks up.
Json RefusalEntry::toJson() const {
    Json json = Json::object();
    json["kind"] = toUtf8(kind);
    json["at"] = toUtf8(at.toIsoUtc());
    json["accountId"] = toUtf8(accountId);
    json["expectedChannelId"] = toUtf8(expectedChannelId);
    json["actualChannelId"] = toUtf8(actualChannelId);
    json["signalId"] = toUtf8(signalId);
    return json;
}

std::optional<RefusalEntry> RefusalEntry::fromJson(const Json& json) {
    if (!json.is_object()) return std::nullopt;
    const auto at = models::Timestamp::parse(models::textOf(models::exact(json, "at")));
    if (!at) return std::nullopt;
    const auto text = [&](const char* key) { return models::textOf(models::exact(json, key)); };
    return RefusalEntry{text("kind"),    *at, text("accountId"), text("expectedChannelId"), text("actualChannelId"),
                        text("signalId")};
}

// Covers only the entries still listed, not the total. An entry whose stored kind is some other
// text counts towards neither kind.
int RefusalRecord::countInWindow(RefusalKind kind) const {
    const QString name = refusalKindName(kind);
    return static_cast<int>(
        std::count_if(recent.cbegin(), recent.cend(), [&](const RefusalEntry& e) { return e.kind == name; }));
}

RefusalRecordStore::RefusalRecordStore(platform::PreferenceStore& prefs, Clock now)
    : _prefs(prefs), _now(now ? std::move(now) : Clock([] { return models::Timestamp::now(); })) {}

// Total and list are checked separately: a total that is not an integer stays 0 while the list is
// still read, and the reverse. Text that does not decode gives an empty record.
RefusalRecord RefusalRecordStore::read() const {
    RefusalRecord record;
    const auto stored = readStoredJson(_prefs, QString::fromLatin1(kKey));
    if (!stored || !stored->is_object()) return record;
    if (const Json* total = models::exact(*stored, "total"); total && total->is_number_integer())
        record.total = total->get<qint64>();
    if (const Json* recent = models::exact(*stored, "recent"); recent && recent->is_array()) {
        for (const Json& element : *recent) {
            if (auto entry = RefusalEntry::fromJson(element)) record.recent.append(*entry);
        }
    }
    return record;
}

bool RefusalRecordStore::record(const QString& accountId, const QString& actualChannelId,
                                const QString& expectedChannelId, RefusalKind kind, const QString& signalId) {
    // A store that cannot be read must not be overwritten with a fresh count.
    if (!_prefs.readText(QString::fromLatin1(kKey))) return false;
    RefusalRecord stored = read();
    // The newest goes in front so that trimming removes the oldest. With 20 listed and a total of
    // 20, the list grows to 21, loses its last entry, and the total becomes 21.
    stored.recent.prepend(
        RefusalEntry{refusalKindName(kind), _now(), accountId, expectedChannelId, actualChannelId, signalId});
    while (stored.recent.size() > kRecentLimit) stored.recent.removeLast();
    Json recent = Json::array();
    for (const RefusalEntry& e : stored.recent) recent.push_back(e.toJson());
    Json json = Json::object();
    // A stored total at the top of the range stays there instead of wrapping round.
    json["total"] = stored.total < std::numeric_limits<qint64>::max() ? stored.total + 1 : stored.total;
    json["recent"] = std::move(recent);
    // False means this refusal was not kept; there is no copy in memory to try again from.
    return writeStoredJson(_prefs, QString::fromLatin1(kKey), json).ok();
}

}  // namespace corvane::services
