/*
 * Translates sound packs, theme packs and strip text sizes to their stored names and back, and
 * supplies their labels, sound lists and text scales. The name tables are indexed by enum value in
 * both directions, so table and enum must keep the same order. Themes and sounds meet in
 * `themePackFamily`, which `packForFamily` uses to fit a theme to a sound pack.
 */
#include "models/layout/packs.h"

#include <array>

namespace corvane::models {

namespace {

// The position of the matching name becomes the enum value, which works because the enums count
// from 0 without gaps: "spaDim" is found at 2, the value of `ThemePack::spaDim`. Matching is
// exact, letter case included.
template <typename Enum, std::size_t N>
Enum byName(const std::array<const char*, N>& names, const QString& name, Enum fallback) {
    for (std::size_t i = 0; i < N; ++i)
        if (name == QLatin1String(names[i])) return static_cast<Enum>(i);
    return fallback;
}

// A new enum value needs its entry at the same position in its table, or the name functions would
// index past the end. Changing a text here makes names stored earlier read as the default.
constexpr std::array<const char*, 2> kSoundPackNames{"classic", "spa"};
constexpr std::array<const char*, 4> kThemePackNames{"classicDim", "classicDaylight", "spaDim", "spaDaylight"};
constexpr std::array<const char*, 3> kStripTextSizeNames{"normal", "large", "extraLarge"};

// Ten shared names follow the pack's own five, so sounds 6 ("Pop") to 15 ("Jingle") are named
// alike in both packs. Adding to or reordering either part shifts the names against the sound ids.
QStringList withSharedNames(QStringList first) {
    first << QStringLiteral("Pop") << QStringLiteral("Ping") << QStringLiteral("Chime") << QStringLiteral("Hand Bell")
          << QStringLiteral("Notification") << QStringLiteral("Message") << QStringLiteral("Tibetan Bowl")
          << QStringLiteral("Bar Chimes") << QStringLiteral("Ethereal Chimes") << QStringLiteral("Jingle");
    return first;
}

}  // namespace

QString soundPackName(SoundPack pack) { return QLatin1String(kSoundPackNames[static_cast<int>(pack)]); }

SoundPack soundPackByName(const QString& name) { return byName(kSoundPackNames, name, SoundPack::classic); }

// The classic prefix is "sound", not the pack's stored name, so the two can't be swapped.
QString soundPackAssetPrefix(SoundPack pack) {
    return pack == SoundPack::spa ? QStringLiteral("spa") : QStringLiteral("sound");
}

QString soundPackDisplayName(SoundPack pack) {
    return pack == SoundPack::spa ? QStringLiteral("Spa") : QStringLiteral("Classic");
}

// Both lists are built on the first call and live until the program ends, so the returned
// reference stays valid.
const QStringList& soundNames(SoundPack pack) {
    static const QStringList classic =
        withSharedNames({QStringLiteral("Collectable"), QStringLiteral("Progress"), QStringLiteral("Objective"),
                         QStringLiteral("Success"), QStringLiteral("Sparkle")});
    static const QStringList spa =
        withSharedNames({QStringLiteral("Wind Chimes"), QStringLiteral("Fountain"), QStringLiteral("Bamboo Flute"),
                         QStringLiteral("Birds"), QStringLiteral("Singing Bowl")});
    return pack == SoundPack::spa ? spa : classic;
}

const QMap<SoundPack, QStringList>& soundNamesByPack() {
    static const QMap<SoundPack, QStringList> names{{SoundPack::classic, soundNames(SoundPack::classic)},
                                                    {SoundPack::spa, soundNames(SoundPack::spa)}};
    return names;
}

QString themePackName(ThemePack pack) { return QLatin1String(kThemePackNames[static_cast<int>(pack)]); }

ThemePack themePackByName(const QString& name) { return byName(kThemePackNames, name, ThemePack::classicDim); }

QString themePackDisplayName(ThemePack pack) {
    switch (pack) {
        case ThemePack::classicDim: return QStringLiteral("Classic Dim");
        case ThemePack::classicDaylight: return QStringLiteral("Classic Daylight");
        case ThemePack::spaDim: return QStringLiteral("Spa Dim");
        case ThemePack::spaDaylight: return QStringLiteral("Spa Daylight");
    }
    // Reached only by a value outside the enum, such as one made by a cast.
    return {};
}

SoundPack themePackFamily(ThemePack pack) {
    return pack == ThemePack::spaDim || pack == ThemePack::spaDaylight ? SoundPack::spa : SoundPack::classic;
}

// From classic, either theme becomes `spaDim`; from spa, dim stays dim and daylight stays
// daylight. So `classicDaylight` moved to spa and back ends as `classicDim`.
ThemePack packForFamily(ThemePack pack, SoundPack family) {
    if (themePackFamily(pack) == family) return pack;
    if (family == SoundPack::spa) return ThemePack::spaDim;
    // Only a spa pack asked for the classic family gets this far.
    return pack == ThemePack::spaDim ? ThemePack::classicDim : ThemePack::classicDaylight;
}

QString stripTextSizeName(StripTextSize size) { return QLatin1String(kStripTextSizeNames[static_cast<int>(size)]); }

StripTextSize stripTextSizeByName(const QString& name) {
    return byName(kStripTextSizeNames, name, StripTextSize::normal);
}

QString stripTextSizeLabel(StripTextSize size) {
    switch (size) {
        case StripTextSize::normal: return QStringLiteral("Normal");
        case StripTextSize::large: return QStringLiteral("Large");
        case StripTextSize::extraLarge: return QStringLiteral("Extra large");
    }
    return {};
}

// A factor on the normal size: text of 20 becomes 26 at large and 29.6 at extra large.
double stripTextSizeScale(StripTextSize size) {
    switch (size) {
        case StripTextSize::normal: return 1.0;
        case StripTextSize::large: return 1.3;
        case StripTextSize::extraLarge: return 1.48;
    }
    return 1.0;
}

}  // namespace corvane::models
