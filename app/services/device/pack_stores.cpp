/*
 * Keeps the two pack choices as text under separate keys: setters turn the enum into its name,
 * getters turn the name back. A failed read looks the same as no choice, so only the setters
 * report trouble with the store.
 */
#include "services/device/pack_stores.h"

namespace corvane::services {

namespace {
const QString kThemePackKey = QStringLiteral("theme_pack_v1");
const QString kSoundPackKey = QStringLiteral("sound_pack_v1");
}  // namespace

QCoro::Task<models::ThemePack> ThemeStore::pack() {
    auto read = _prefs->readText(kThemePackKey);
    // Covers absent and unreadable; an unknown name is settled by themePackByName below.
    if (!read || !read.value()) co_return models::ThemePack::classicDim;
    co_return models::themePackByName(*read.value());
}

QCoro::Task<platform::PrefStatus> ThemeStore::setPack(models::ThemePack pack) {
    co_return _prefs->writeText(kThemePackKey, models::themePackName(pack));
}

QCoro::Task<models::SoundPack> SoundStore::pack() {
    auto read = _prefs->readText(kSoundPackKey);
    if (!read || !read.value()) co_return models::SoundPack::classic;
    co_return models::soundPackByName(*read.value());
}

QCoro::Task<platform::PrefStatus> SoundStore::setPack(models::SoundPack pack) {
    co_return _prefs->writeText(kSoundPackKey, models::soundPackName(pack));
}

}  // namespace corvane::services
