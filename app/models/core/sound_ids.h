#pragma once

// Sound ids name a pack's alert sounds. Ids 1 to 5 fit a layout item's `sound`
// field; 6 to 50 travel in its tag as "sound=<id>;".

#include "models/layout/packs.h"

#include <QList>
#include <QPair>
#include <QString>

namespace corvane::models {

// The asset of a sound, e.g. "sounds/sound3.mp3"; ids outside 1 to 15 play sound 1.
QString alertAssetFor(SoundPack pack, int soundId);
// "1" to "5" for those ids, "none" for any other.
QString itemSoundValue(int soundId);
// The id in an item's `sound` field: 1 to 5, else 0.
int itemSoundId(const QString& sound);
// The tag with its sound tokens replaced by one for the id (6 to 50), or removed.
QString tagWithExtendedSound(const QString& tag, int soundId);
// The id of the tag's first sound token when that is 1 to 50, else 0.
int extendedSoundIdFromTag(const QString& tag);
// A button's sound id: its `sound` field's id, else its tag's.
int buttonSoundId(const QString& sound, const QString& tag);
// The first non-zero sound id among a page's composed items, as (sound, tag) pairs; 0 when none.
int firstExtendedSoundId(const QList<QPair<QString, QString>>& soundsAndTags);

}  // namespace corvane::models
