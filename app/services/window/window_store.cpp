/*
 * Turns window rectangles into small JSON texts and back, with one preference key for the mini
 * window and one for the rest. Reads go through _read and decode, writes through storable, _write
 * and encode, so the modes differ only in their key. A stored text that can't be used reads as no
 * bounds, while a vanished or failing preference store comes back as an error, and callers can
 * tell the two apart.
 */
#include "services/window/window_store.h"

#include "models/core/json_read.h"
#include "platform/preferences/preference_store.h"

#include <cmath>

namespace corvane::services {

using platform::PrefResult;
using platform::PrefStatus;

namespace {

platform::PreferenceError preferencesGone() {
    return platform::PreferenceError{QStringLiteral("the preferences went (the run ended)")};
}

}  // namespace

WindowStore::WindowStore(platform::PreferenceStore& preferences) : _preferences(&preferences) {}

std::optional<QRectF> WindowStore::decode(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const auto json = models::parseJson(text);
    if (!json || !json->is_object()) return std::nullopt;
    double v[4];
    const char* keys[] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        const models::Json* field = models::exact(*json, keys[i]);
        if (!field || !field->is_number()) return std::nullopt;
        v[i] = field->get<double>();
        // NaN would pass the size test below, because NaN <= 0 is false.
        if (!std::isfinite(v[i])) return std::nullopt;
    }
    // Only the size must be positive. A position of -1200, on a screen to the left, is kept, while
    // a width of 0 gives none.
    if (v[2] <= 0 || v[3] <= 0) return std::nullopt;
    return QRectF(v[0], v[1], v[2], v[3]);
}

bool WindowStore::storable(const QRectF& rect) {
    return std::isfinite(rect.left()) && std::isfinite(rect.top()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height()) && rect.width() > 0 && rect.height() > 0;
}

QString WindowStore::encode(const QRectF& rect) {
    models::Json json = models::Json::object();
    // Doubles, so that whole numbers are written with a decimal point.
    json["x"] = double(rect.left());
    json["y"] = double(rect.top());
    json["width"] = double(rect.width());
    json["height"] = double(rect.height());
    return models::toQString(json.dump());
}

PrefResult<std::optional<QRectF>> WindowStore::_read(const char* key) const {
    if (!_preferences) return preferencesGone();
    auto text = _preferences->readText(QString::fromLatin1(key));
    if (!text) return text.error();
    // No text under the key is a success without bounds, not an error.
    if (!text.value()) return std::optional<QRectF>();
    return decode(*text.value());
}

PrefStatus WindowStore::_write(const char* key, const QRectF& rect) {
    // A rectangle that decode would refuse is skipped before the store is touched, so the bounds
    // stored earlier stay.
    if (!storable(rect)) return {};
    if (!_preferences) return preferencesGone();
    return _preferences->writeText(QString::fromLatin1(key), encode(rect));
}

PrefResult<std::optional<QRectF>> WindowStore::bounds() const { return _read(kBoundsKey); }
PrefResult<std::optional<QRectF>> WindowStore::miniBounds() const { return _read(kMiniBoundsKey); }
PrefStatus WindowStore::setBounds(const QRectF& rect) { return _write(kBoundsKey, rect); }
PrefStatus WindowStore::setMiniBounds(const QRectF& rect) { return _write(kMiniBoundsKey, rect); }

PrefResult<std::optional<QRectF>> WindowStore::boundsOf(WindowMode mode) const {
    // Every mode but mini uses the main key, as in storeBounds.
    return mode == WindowMode::mini ? miniBounds() : bounds();
}

PrefStatus WindowStore::storeBounds(WindowMode mode, const QRectF& rect) {
    return mode == WindowMode::mini ? setMiniBounds(rect) : setBounds(rect);
}

}  // namespace corvane::services
