/*
 * Each of the three stores keeps only a reference to a PreferenceStore handed in from outside, so
 * that object must outlive them. No values are held in members, and each class declares fixed
 * preference keys of its own. How failure shows differs by class: one answers with a bool, one has
 * a write that returns nothing, and one hands back a PrefStatus.
 */
#pragma once

// Small per-device stores: the emergency channel ids already seen, the account's
// quick replies, and this device's board preset and arrangement per channel.

#include "models/board/button_arrangement.h"
#include "models/board/layout_preset.h"
#include "models/board/quick_reply_set.h"
#include "platform/preferences/preference_store.h"

#include <QMap>
#include <QSet>

#include <optional>

namespace corvane::services {

class KnownEmergencyIdsStore {
public:
    // The text names the stored entry, so changing it leaves what a device already holds behind
    // under the old name.
    static constexpr const char* kKey = "known_emergency_ids_v1";
    explicit KnownEmergencyIdsStore(platform::PreferenceStore& prefs) : _prefs(prefs) {}

    QSet<QString> read() const;
    bool add(const QString& id);
    void clear();

private:
    platform::PreferenceStore& _prefs;
};

// One key is declared for the whole class although read and write both take an account id. A read
// may come back with nothing, so callers need a path for no cached set.
class QuickReplyCacheStore {
public:
    static constexpr const char* kKey = "quick_replies_cache_v1";
    explicit QuickReplyCacheStore(platform::PreferenceStore& prefs) : _prefs(prefs) {}

    std::optional<models::QuickReplySet> read(const QString& accountId) const;
    void write(const QString& accountId, const models::QuickReplySet& set);

private:
    static models::Json _decode(const std::optional<QString>& text);
    platform::PreferenceStore& _prefs;
};

// Failures of the preference store under this store reach the caller.
class LayoutPresetStore {
public:
    static constexpr const char* kPresetsKey = "layout_presets_v1";
    static constexpr const char* kArrangementsKey = "button_arrangements_v1";
    explicit LayoutPresetStore(platform::PreferenceStore& prefs) : _prefs(prefs) {}

    models::LayoutPreset presetFor(const QString& channelId) const;
    QMap<QString, models::LayoutPreset> all() const;
    // The status is the only sign that a choice was not kept, so callers should look at it.
    platform::PrefStatus setPreset(const QString& channelId, models::LayoutPreset preset);
    std::optional<models::ButtonArrangement> arrangementFor(const QString& channelId) const;
    platform::PrefStatus setArrangement(const QString& channelId,
                                        const std::optional<models::ButtonArrangement>& arrangement);
    platform::PrefStatus clear();

private:
    QMap<QString, QString> _raw() const;
    models::Json _rawArrangements() const;
    platform::PreferenceStore& _prefs;
};

}  // namespace corvane::services
