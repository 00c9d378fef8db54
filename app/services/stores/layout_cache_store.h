#pragma once

#include "models/core/timestamp.h"
#include "models/layout/layout.h"
#include "platform/preferences/preference_store.h"

#include <functional>
#include <optional>

namespace corvane::services {

struct CachedLayout {
    QString sendChannelId;
    models::Layout layout;
    std::optional<models::Timestamp> confirmedAt;
};

struct CachedEmergencyLayout {
    models::Layout layout;
    std::optional<models::Timestamp> confirmedAt;
};

// The last main layout that loaded, with its send channel, for a start without
// the backend. Holds nothing itself.
class LayoutCacheStore {
public:
    static constexpr const char* kKey = "layout_cache_v1";
    static constexpr const char* kConfirmedKey = "layout_cache_confirmed_v1";

    explicit LayoutCacheStore(platform::PreferenceStore& prefs) : _prefs(prefs) {}

    std::optional<CachedLayout> read() const;
    // Whether the stored layout text changed; the confirmed time is always renewed.
    bool recordSuccess(models::Timestamp confirmedAt, const models::Layout& layout, const QString& sendChannelId);
    std::optional<QString> payloadJson() const;
    std::optional<models::Timestamp> confirmedAt() const;
    static QString encode(const models::Layout& layout, const QString& sendChannelId);
    void clear();

private:
    platform::PreferenceStore& _prefs;
};

// The last emergency layout that loaded.
class EmergencyLayoutCacheStore {
public:
    static constexpr const char* kKey = "emergency_layout_cache_v1";
    static constexpr const char* kConfirmedKey = "emergency_layout_confirmed_v1";
    using Clock = std::function<models::Timestamp()>;

    explicit EmergencyLayoutCacheStore(platform::PreferenceStore& prefs, Clock now = {});

    std::optional<CachedEmergencyLayout> read() const;
    bool recordSuccess(const models::Layout& layout);
    std::optional<QString> payloadJson() const;
    std::optional<models::Timestamp> confirmedAt() const;
    static QString encode(const models::Layout& layout);
    void clear();

private:
    platform::PreferenceStore& _prefs;
    Clock _now;
};

}  // namespace corvane::services
