/*
 * Keeps two separate JSON documents: an object with one member per room for the current states,
 * and an array for the configured buttons. A state change edits a single member of the first,
 * while the button list is replaced as a whole. Reading skips elements that cannot be used and
 * returns the rest, so a damaged entry does not empty the result.
 */
#include "services/stores/room_state_store.h"

#include "models/rooms/room_state_stored_form.h"
#include "services/stores/stored_json.h"

namespace corvane::services {

using models::Json;
using models::RoomStateButton;
using models::RoomStateEntry;

RoomStateStore::RoomStateStore(platform::PreferenceStore& prefs, Clock now)
    : _prefs(prefs), _now(now ? std::move(now) : Clock([] { return models::Timestamp::now(); })) {}

// The room comes from the member name, not from the entry. Missing or undecodable text gives an
// empty map.
QMap<QString, RoomStateEntry> RoomStateStore::all() const {
    QMap<QString, RoomStateEntry> map;
    const auto stored = readStoredJson(_prefs, QString::fromLatin1(kStatesKey));
    if (!stored || !stored->is_object()) return map;
    for (const auto& [room, value] : stored->items()) {
        if (room.empty()) continue;
        if (auto entry = RoomStateEntry::fromJson(value)) map.insert(models::toQString(room), *entry);
    }
    return map;
}

platform::PrefStatus RoomStateStore::setRoomState(const QString& room, const QString& stateId, const QString& label,
                                                  std::optional<models::Timestamp> at) {
    // Trimming serves only this test; the room is stored below exactly as given, so names that
    // differ in outer spaces are separate members.
    if (room.trimmed().isEmpty() || stateId.trimmed().isEmpty()) return {};
    // Entries that do not parse stay as they are; only this room's member changes.
    std::optional<Json> stored = readStoredJson(_prefs, QString::fromLatin1(kStatesKey));
    Json object = stored && stored->is_object() ? std::move(*stored) : Json::object();
    // A given time is kept as it is; the clock's time is used only when none was passed.
    object[models::toUtf8(room)] = RoomStateEntry(at.value_or(_now()), stateId, label).toJson();
    return writeStoredJson(_prefs, QString::fromLatin1(kStatesKey), object);
}

QList<RoomStateButton> RoomStateStore::cachedList() const {
    QList<RoomStateButton> buttons;
    const auto stored = readStoredJson(_prefs, QString::fromLatin1(kListKey));
    if (!stored || !stored->is_array()) return buttons;
    for (const Json& element : *stored) {
        if (!element.is_object()) continue;
        // The index passed is the number of buttons kept so far, not the position in the array.
        // For a list of one unusable element followed by two good ones, the good ones get 0 and 1.
        auto data = models::roomStateButtonFromCache(element, static_cast<int>(buttons.size()));
        if (data.id.isEmpty() || data.label.trimmed().isEmpty()) continue;
        buttons.append(RoomStateButton(std::move(data)));
    }
    return buttons;
}

// An empty list is written as an empty array and replaces the earlier one.
platform::PrefStatus RoomStateStore::setCachedList(const QList<RoomStateButton>& buttons) {
    Json list = Json::array();
    for (const RoomStateButton& b : buttons) list.push_back(models::roomStateButtonToCache(b));
    return writeStoredJson(_prefs, QString::fromLatin1(kListKey), list);
}

platform::PrefStatus RoomStateStore::clear() {
    // Stops at the first removal that fails and returns its status: keys before it are already
    // gone and those after it remain. The old column pick key is only ever removed in this class.
    for (const char* key : {kStatesKey, kOldColumnPickKey, kListKey}) {
        if (auto status = _prefs.remove(QString::fromLatin1(key)); !status) return status;
    }
    return {};
}

}  // namespace corvane::services
