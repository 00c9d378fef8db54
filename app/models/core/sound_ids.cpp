/*
 * Stores a button's sound id in one of two texts, the item's sound field or a token in its tag,
 * and reads it back. The field is asked first and the tag is consulted when the field yields 0,
 * the value the readers use for no sound id.
 */
#include "models/core/sound_ids.h"

#include "models/core/json_read.h"

namespace corvane::models {

namespace {

const QString kSoundKey = QStringLiteral("sound=");

}  // namespace

QString alertAssetFor(SoundPack pack, int soundId) {
    const int id = soundId < 1 || soundId > 15 ? 1 : soundId;
    return QStringLiteral("sounds/") + soundPackAssetPrefix(pack) + QString::number(id) + QStringLiteral(".mp3");
}

QString itemSoundValue(int soundId) {
    return soundId >= 1 && soundId <= 5 ? QString::number(soundId) : QStringLiteral("none");
}

int itemSoundId(const QString& sound) {
    const auto id = parseIntText(sound);
    return id && *id >= 1 && *id <= 5 ? static_cast<int>(*id) : 0;
}

QString tagWithExtendedSound(const QString& tag, int soundId) {
    QString out;
    for (QStringView piece : QStringView(tag).tokenize(u';')) {
        const QStringView token = piece.trimmed();
        // The prefix is compared without regard to case and empty pieces vanish: " a ;;SOUND=7"
        // with id 12 becomes "a;sound=12;".
        if (token.isEmpty() || token.left(kSoundKey.size()).toString().toLower() == kSoundKey) continue;
        out += token;
        out += u';';
    }
    // Ids 1 to 5 add no token because they fit the sound field; passing one, or 0, just strips the
    // old tokens.
    if (soundId >= 6 && soundId <= 50) out += kSoundKey + QString::number(soundId) + u';';
    return out;
}

int extendedSoundIdFromTag(const QString& tag) {
    for (QStringView piece : QStringView(tag).tokenize(u';')) {
        const QStringView token = piece.trimmed();
        if (token.left(kSoundKey.size()).toString().toLower() != kSoundKey) continue;
        const auto id = parseIntText(token.mid(kSoundKey.size()).toString());
        // The first sound token decides even when its id is unusable: "sound=x;sound=9" gives 0.
        return id && *id >= 1 && *id <= 50 ? static_cast<int>(*id) : 0;
    }
    return 0;
}

int buttonSoundId(const QString& sound, const QString& tag) {
    const int id = itemSoundId(sound);
    return id != 0 ? id : extendedSoundIdFromTag(tag);
}

int firstExtendedSoundId(const QList<QPair<QString, QString>>& soundsAndTags) {
    for (const auto& [sound, tag] : soundsAndTags)
        if (const int id = buttonSoundId(sound, tag); id != 0) return id;
    return 0;
}

}  // namespace corvane::models
