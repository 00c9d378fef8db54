#pragma once

// One button of a board: its label, position, sound and tag. Immutable; an
// operation that changes nothing returns the same record (see isSameAs).

#include "models/board/button_purpose.h"
#include "models/core/json_read.h"
#include "models/core/shared_record.h"

#include <QString>

#include <optional>

namespace corvane::models {

struct LayoutItemData {
    QString value;
    qint64 sortOrder = 0;
    QString sound = QStringLiteral("none");
    QString tag;
    bool operator==(const LayoutItemData&) const = default;
};

class LayoutItem : public SharedRecord<LayoutItemData> {
public:
    LayoutItem() = default;
    LayoutItem(QString value, qint64 sortOrder, QString sound = QStringLiteral("none"), QString tag = {});

    // Lenient: keys in any letter case, wrong types take the defaults.
    static LayoutItem fromJson(const Json& json);
    // "MessageName", "Value", "SortOrder", "Sound", "Tag", "Active", "MessageType".
    Json toJson() const;

    const QString& value() const { return _d().value; }
    qint64 sortOrder() const { return _d().sortOrder; }
    const QString& sound() const { return _d().sound; }
    const QString& tag() const { return _d().tag; }

    // A copy with the given label and/or sort order; sound and tag kept.
    LayoutItem copyWith(const std::optional<QString>& value = std::nullopt,
                        std::optional<qint64> sortOrder = std::nullopt) const;

    // Flags read by a substring test on the lower-cased tag.
    bool isHidden() const;
    bool isNotARoom() const;
    bool isFullWidth() const;
    LayoutItem withHidden(bool hidden) const;
    LayoutItem withNotARoom(bool notARoom) const;
    LayoutItem withFullWidth(bool fullWidth) const;

    // Whether a request made with this button means a pickup: "pickup=1" / "pickup=0".
    std::optional<bool> pickupOverride() const;
    LayoutItem withPickupOverride(std::optional<bool> pickup) const;

    // The button's sound id: its `sound` field (1 to 5), else its tag's "sound=" token; 0 for none.
    int extendedSound() const;
    // Always a new button: ids 1 to 5 go to `sound`, 6 to 50 to the tag, others clear both.
    LayoutItem withExtendedSound(int soundId) const;

    // The stable button id ("bid") and the purpose ("is") held in the tag.
    std::optional<QString> buttonId() const;
    LayoutItem withButtonId(const QString& id) const;
    // This button when it has an id; otherwise a copy with a new one.
    LayoutItem withIdMinted() const;
    std::optional<ButtonPurpose> purposeTag() const;
    LayoutItem withPurpose(std::optional<ButtonPurpose> purpose) const;

private:
    explicit LayoutItem(LayoutItemData data) : SharedRecord(std::move(data)) {}
    LayoutItem _withTag(QString tag) const;
    LayoutItem _withFlag(const QString& flag, bool on) const;
};

}  // namespace corvane::models
