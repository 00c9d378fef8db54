#pragma once

#include "platform/preferences/pref_result.h"
#include "services/window/window_mode.h"

#include <QPointer>
#include <QRectF>

#include <optional>

namespace corvane::platform {
class PreferenceStore;
}

namespace corvane::services {

// The last bounds of each window mode, kept in the device's preference store as
// JSON text {"x", "y", "width", "height"}. Keeps no state of its own. The preferences
// are held weakly: a quit takes them before the window service, whose mode change may
// still be waiting; every read and write then fails with that reason.
class WindowStore {
public:
    static constexpr const char* kBoundsKey = "window_bounds_v1";
    static constexpr const char* kMiniBoundsKey = "window_bounds_mini_v1";

    explicit WindowStore(platform::PreferenceStore& preferences);
    explicit WindowStore(QPointer<platform::PreferenceStore> preferences) : _preferences(std::move(preferences)) {}

    // None when nothing usable is stored; a failing store is reported.
    platform::PrefResult<std::optional<QRectF>> bounds() const;
    platform::PrefResult<std::optional<QRectF>> miniBounds() const;
    // Bounds with a non-finite value or a size of 0 or less are not written.
    platform::PrefStatus setBounds(const QRectF& rect);
    platform::PrefStatus setMiniBounds(const QRectF& rect);

    platform::PrefResult<std::optional<QRectF>> boundsOf(WindowMode mode) const;
    platform::PrefStatus storeBounds(WindowMode mode, const QRectF& rect);

    // The stored text's reading: none for anything but an object of four finite
    // numbers with a positive size.
    static std::optional<QRectF> decode(const QString& text);
    static QString encode(const QRectF& rect);
    static bool storable(const QRectF& rect);

private:
    platform::PrefResult<std::optional<QRectF>> _read(const char* key) const;
    platform::PrefStatus _write(const char* key, const QRectF& rect);

    QPointer<platform::PreferenceStore> _preferences;
};

}  // namespace corvane::services
