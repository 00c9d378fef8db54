/*
 * Keeps a map of presences as one JSON object and decides whether a move heard from elsewhere
 * replaces what is stored. accept() calls apply(), which reads the map through all(), tests the
 * move and writes the whole map back; holds() then covers a move that was already there. Since
 * all() prunes against the clock, people it drops also leave the stored text at the next write.
 */
#include "services/stores/presence_store.h"

#include "services/stores/stored_json.h"

namespace corvane::services {

using models::Json;
using models::Presence;
using models::PresenceMap;

PresenceStore::PresenceStore(platform::PreferenceStore& prefs, Clock now)
    : _prefs(prefs), _now(now ? std::move(now) : Clock([] { return models::Timestamp::now(); })) {}

// The member name only has to be non-empty; the map key comes from the decoded presence. If two
// members decode to the same key, the one read later wins.
PresenceMap PresenceStore::all() const {
    PresenceMap map;
    const auto stored = readStoredJson(_prefs, QString::fromLatin1(kKey));
    if (!stored || !stored->is_object()) return map;
    for (const auto& [name, value] : stored->items()) {
        if (name.empty()) continue;
        if (auto presence = Presence::fromJson(value)) map.insert(presence->key(), *presence);
    }
    return models::prunePresence(map, _now());
}

platform::PrefStatus PresenceStore::_write(const PresenceMap& map) {
    Json json = Json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it) json[models::toUtf8(it.key())] = it.value().toJson();
    return writeStoredJson(_prefs, QString::fromLatin1(kKey), json);
}

// Stores without asking whether the presence is newer, unlike apply().
platform::PrefStatus PresenceStore::put(const Presence& presence) {
    return _write(models::withPresence(all(), presence));
}

// False means the move was turned down and nothing was written; a failed write comes back as an
// error instead.
platform::PrefResult<bool> PresenceStore::apply(const Presence& presence) {
    const PresenceMap map = all();
    const auto it = map.constFind(presence.key());
    const std::optional<Presence> stored = it == map.cend() ? std::nullopt : std::optional<Presence>(*it);
    if (!models::presenceIsNewer(presence, stored)) return false;
    if (presence.isPatient()) {
        const auto resetAt = models::presenceResetAt(map);
        // The move must be strictly later than the reset: with a reset at 10:00:00, a move at
        // 10:00:00 is refused and one at 10:00:01 goes on.
        if (resetAt && !(*resetAt < presence.movedAt())) return false;
    }
    const platform::PrefStatus status = _write(models::withPresence(map, presence));
    if (!status) return status.error();
    return true;
}

bool PresenceStore::holds(const Presence& presence) const {
    const PresenceMap map = all();
    const auto it = map.constFind(presence.key());
    // Only the key and the move time are compared, not the other fields.
    return it != map.cend() && it->movedAt() == presence.movedAt();
}

platform::PrefResult<bool> PresenceStore::accept(const Presence& move, const std::optional<Presence>& shown) {
    const platform::PrefResult<bool> stored = apply(move);
    if (!stored) return stored;
    // Example: another reader has stored a 12:00 move, so apply() answers false here. holds()
    // finds that same time, and a view still showing 11:50 is told to show the move if
    // presenceIsNewer agrees.
    return stored.value() || (holds(move) && models::presenceIsNewer(move, shown));
}

platform::PrefStatus PresenceStore::clear() { return _prefs.remove(QString::fromLatin1(kKey)); }

}  // namespace corvane::services
