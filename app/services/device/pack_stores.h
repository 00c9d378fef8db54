#pragma once

// The device's chosen theme pack and sound pack, kept by name in the preference
// store. Stateless: create one where needed.

#include "models/layout/packs.h"
#include "platform/preferences/preference_store.h"

#include <QCoroTask>

namespace corvane::services {

class ThemeStore {
public:
    explicit ThemeStore(platform::PreferenceStore& prefs) : _prefs(&prefs) {}

    // "theme_pack_v1" by name; absent, unknown or unreadable gives classicDim.
    QCoro::Task<models::ThemePack> pack();
    // A failed write reaches the caller.
    QCoro::Task<platform::PrefStatus> setPack(models::ThemePack pack);

private:
    platform::PreferenceStore* _prefs;
};

class SoundStore {
public:
    explicit SoundStore(platform::PreferenceStore& prefs) : _prefs(&prefs) {}

    // "sound_pack_v1" by name; absent, unknown or unreadable gives classic.
    QCoro::Task<models::SoundPack> pack();
    QCoro::Task<platform::PrefStatus> setPack(models::SoundPack pack);

private:
    platform::PreferenceStore* _prefs;
};

}  // namespace corvane::services
