#pragma once

// The sound and theme packs a device chooses, and the text size of the recent
// pages strip. Stored by their names; an unknown name reads as the default.

#include <QMap>
#include <QString>
#include <QStringList>

namespace corvane::models {

enum class SoundPack { classic, spa };

QString soundPackName(SoundPack pack);
// Exact name, else `classic`.
SoundPack soundPackByName(const QString& name);
// "sound" or "spa": the start of the pack's asset names.
QString soundPackAssetPrefix(SoundPack pack);
QString soundPackDisplayName(SoundPack pack);
// The display names of the pack's sounds 1 to 15, in id order.
const QStringList& soundNames(SoundPack pack);
// Both packs' names, by pack.
const QMap<SoundPack, QStringList>& soundNamesByPack();

enum class ThemePack { classicDim, classicDaylight, spaDim, spaDaylight };

QString themePackName(ThemePack pack);
// Exact name, else `classicDim`.
ThemePack themePackByName(const QString& name);
QString themePackDisplayName(ThemePack pack);
// The sound family the theme belongs to.
SoundPack themePackFamily(ThemePack pack);
// A theme of the family: the pack itself when it belongs to it already.
ThemePack packForFamily(ThemePack pack, SoundPack family);

enum class StripTextSize { normal, large, extraLarge };

QString stripTextSizeName(StripTextSize size);
// Exact name, else `normal`.
StripTextSize stripTextSizeByName(const QString& name);
QString stripTextSizeLabel(StripTextSize size);
// Scale of the strip's row text.
double stripTextSizeScale(StripTextSize size);

}  // namespace corvane::models
