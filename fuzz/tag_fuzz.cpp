// Runs the tag grammar over any text: the input is split at its first NUL byte
// into a tag and a key.

#include "fuzz_input.h"
#include "models/core/sound_ids.h"
#include "models/layout/layout_item.h"
#include "models/layout/tag_grammar.h"

using namespace corvane::models;

namespace corvane::fuzz::tag_fuzz {

// Runs the reading functions on a tag and key cut from the input, then writes to the tag and to an
// item built on it. The key is lower-cased before use, while the tag is passed on as it came.
int run(const uint8_t* data, size_t size) {
    const std::string_view text = corvane::fuzz::asText(data, size);
    const size_t nul = text.find('\0');
    const std::string_view tagPart = text.substr(0, nul);
    // Without a NUL the tag takes the whole text and the key is empty. The test is needed because
    // npos + 1 wraps to 0, which would make the key the whole text as well.
    const std::string_view keyPart = nul == std::string_view::npos ? std::string_view() : text.substr(nul + 1);
    const QString tag = QString::fromUtf8(tagPart.data(), qsizetype(tagPart.size()));
    const QString key = QString::fromUtf8(keyPart.data(), qsizetype(keyPart.size())).toLower();

    (void)tagValue(tag, key);
    (void)hasTagToken(tag, key);
    // An empty key becomes "k" for this write only; the removal below still gets the empty key.
    const QString set = tagWithKeyValue(tag, key.isEmpty() ? QStringLiteral("k") : key, QStringLiteral("v"));
    (void)tagWithKeyValue(set, key, std::nullopt);
    const int sound = extendedSoundIdFromTag(tag);
    (void)tagWithExtendedSound(tag, sound + 6);
    const LayoutItem item(QStringLiteral("x"), 0, QStringLiteral("none"), tag);
    (void)item.withHidden(true).withHidden(false).withFullWidth(true).withNotARoom(false);
    (void)item.withPickupOverride(false).withPickupOverride(std::nullopt);
    (void)item.withButtonId(key).withPurpose(ButtonPurpose::where).purposeTag();
    corvane::fuzz::dumpAll(item.toJson());
    return 0;
}

}  // namespace corvane::fuzz::tag_fuzz
