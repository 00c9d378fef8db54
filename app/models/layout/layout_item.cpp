/*
 * Keeps a button's optional settings as tokens inside its single tag string, and reads and
 * rewrites them there. Most with-methods first compare the request with what the tag already says,
 * then build a new tag text and hand it to _withTag, which gives back the same record when the
 * text is equal. Setting a sound is the exception: it writes the sound field and the tag together
 * and builds a new record each time.
 */
#include "models/layout/layout_item.h"

#include "models/core/sound_ids.h"
#include "models/layout/tag_grammar.h"

#include <QRegularExpression>

namespace corvane::models {

namespace {

// These must stay lower case: they are searched for in a lower-cased copy of the tag, so a capital
// letter here would never match.
const QString kHidden = QStringLiteral("hidden");
const QString kNotARoom = QStringLiteral("notaroom");
const QString kFullWidth = QStringLiteral("full-width");

// Appends a token behind the tag. A last token without its closing ";" gets
// one first, so the new token is not glued onto it (which would corrupt, say, the button id).
QString appended(const QString& tag, const QString& token) {
    // With the tag "pickup=1", adding "hidden;" gives "pickup=1;hidden;".
    if (!tag.isEmpty() && !tag.endsWith(u';')) return tag + u';' + token;
    return tag + token;
}

}  // namespace

LayoutItem::LayoutItem(QString value, qint64 sortOrder, QString sound, QString tag)
    : SharedRecord(LayoutItemData{std::move(value), sortOrder, std::move(sound), std::move(tag)}) {}

LayoutItem LayoutItem::fromJson(const Json& json) {
    LayoutItemData d;
    d.value = textOf(ci(json, "Value"));
    d.sortOrder = asInt(ci(json, "SortOrder"), 0);
    d.sound = textOf(ci(json, "Sound"), QStringLiteral("none"));
    d.tag = textOf(ci(json, "Tag"));
    return LayoutItem(std::move(d));
}

Json LayoutItem::toJson() const {
    Json j = Json::object();
    j["MessageName"] = "LayoutItem";
    j["Value"] = toUtf8(value());
    j["SortOrder"] = sortOrder();
    j["Sound"] = toUtf8(sound());
    j["Tag"] = toUtf8(tag());
    j["Active"] = true;
    j["MessageType"] = 5;
    return j;
}

LayoutItem LayoutItem::copyWith(const std::optional<QString>& newValue, std::optional<qint64> newSortOrder) const {
    // A missing argument and one equal to the current value both count as no change. An empty
    // label is a real value and replaces the old one.
    const bool valueChanges = newValue && *newValue != value();
    const bool orderChanges = newSortOrder && *newSortOrder != sortOrder();
    if (!valueChanges && !orderChanges) return *this;
    LayoutItemData n = _d();
    if (valueChanges) n.value = *newValue;
    if (orderChanges) n.sortOrder = *newSortOrder;
    return LayoutItem(std::move(n));
}

LayoutItem LayoutItem::_withTag(QString newTag) const {
    // The comparison is exact, including letter case and token order. Returning the same record
    // lets a column's copyWith see that its button did not change.
    if (newTag == tag()) return *this;
    LayoutItemData n = _d();
    n.tag = std::move(newTag);
    return LayoutItem(std::move(n));
}

bool LayoutItem::isHidden() const { return tag().toLower().contains(kHidden); }
bool LayoutItem::isNotARoom() const { return tag().toLower().contains(kNotARoom); }
bool LayoutItem::isFullWidth() const { return tag().toLower().contains(kFullWidth); }

LayoutItem LayoutItem::_withFlag(const QString& flag, bool on) const {
    if (tag().toLower().contains(flag) == on) return *this;
    if (on) return _withTag(appended(tag(), flag + u';'));
    QString t = tag();
    // The form with ";" has to go first: "full-width;Hidden;pickup=1" becomes
    // "full-width;pickup=1", while removing the bare word first would leave ";;" behind. The
    // second removal catches a last token that has no closing ";".
    t.remove(flag + u';', Qt::CaseInsensitive);
    t.remove(flag, Qt::CaseInsensitive);
    return _withTag(std::move(t));
}

LayoutItem LayoutItem::withHidden(bool hidden) const { return _withFlag(kHidden, hidden); }
LayoutItem LayoutItem::withNotARoom(bool notARoom) const { return _withFlag(kNotARoom, notARoom); }
LayoutItem LayoutItem::withFullWidth(bool fullWidth) const { return _withFlag(kFullWidth, fullWidth); }

std::optional<bool> LayoutItem::pickupOverride() const {
    const QString lower = tag().toLower();
    // When a tag holds both tokens, "pickup=1" wins, wherever it stands.
    if (lower.contains(QLatin1String("pickup=1"))) return true;
    if (lower.contains(QLatin1String("pickup=0"))) return false;
    return std::nullopt;
}

LayoutItem LayoutItem::withPickupOverride(std::optional<bool> pickup) const {
    if (pickup == pickupOverride()) return *this;
    static const QRegularExpression token(QStringLiteral("pickup=[01];?"), QRegularExpression::CaseInsensitiveOption);
    QString t = tag();
    // Every pickup token is dropped before the new one is added, so an old "pickup=1" cannot
    // outvote a new "pickup=0". For example, "pickup=0;hidden;" set to true becomes
    // "hidden;pickup=1;", and set to no override becomes "hidden;".
    t.remove(token);
    if (pickup) t = appended(t, *pickup ? QStringLiteral("pickup=1;") : QStringLiteral("pickup=0;"));
    return _withTag(std::move(t));
}

int LayoutItem::extendedSound() const { return buttonSoundId(sound(), tag()); }

LayoutItem LayoutItem::withExtendedSound(int soundId) const {
    LayoutItemData n = _d();
    // Both places are rewritten together because the sound field takes precedence when read. Going
    // from sound 3 to 20 must clear the field, or the button would still report 3.
    n.sound = itemSoundValue(soundId);
    n.tag = tagWithExtendedSound(tag(), soundId);
    return LayoutItem(std::move(n));
}

std::optional<QString> LayoutItem::buttonId() const { return tagValue(tag(), QStringLiteral("bid")); }

LayoutItem LayoutItem::withButtonId(const QString& id) const {
    // A button without an id never equals the given one, not even an empty one, so it goes on to
    // the tag rewrite.
    if (buttonId() == id) return *this;
    return _withTag(tagWithKeyValue(tag(), QStringLiteral("bid"), id));
}

LayoutItem LayoutItem::withIdMinted() const {
    // An id that exists is kept, so calling this again on the result returns the same record.
    if (buttonId()) return *this;
    return withButtonId(newButtonId());
}

std::optional<ButtonPurpose> LayoutItem::purposeTag() const {
    return purposeByName(tagValue(tag(), QStringLiteral("is")));
}

LayoutItem LayoutItem::withPurpose(std::optional<ButtonPurpose> purpose) const {
    if (purpose == purposeTag()) return *this;
    // The explicit optional gives both branches a common type; a plain QString and std::nullopt
    // have none.
    return _withTag(tagWithKeyValue(tag(), QStringLiteral("is"),
                                    purpose ? std::optional<QString>(buttonPurposeName(*purpose)) : std::nullopt));
}

}  // namespace corvane::models
