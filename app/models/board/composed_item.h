#pragma once

// The two small records inside a page as the hub delivers it: a composed item
// (one picked button) and an acknowledgement entry. Hub keys match exactly.

#include "models/core/json_read.h"
#include "models/core/shared_record.h"

#include <QString>

namespace corvane::models {

struct AcknowledgementData {
    QString userId;
    QString deviceId;
    bool operator==(const AcknowledgementData&) const = default;
};

// One acknowledgement recorded inside a page.
class Acknowledgement : public SharedRecord<AcknowledgementData> {
public:
    Acknowledgement() = default;
    Acknowledgement(QString userId, QString deviceId)
        : SharedRecord(AcknowledgementData{std::move(userId), std::move(deviceId)}) {}

    // "UserId", "DeviceId".
    static Acknowledgement fromJson(const Json& json);

    const QString& userId() const { return _d().userId; }
    const QString& deviceId() const { return _d().deviceId; }
};

namespace notifications {

struct LayoutItemData {
    qint64 sortOrder = 0;
    QString value;
    QString sound;
    QString tag;
    bool operator==(const LayoutItemData&) const = default;
};

// One composed item of a page: the label, sound and tag of a picked button.
// Not the board's LayoutItem: it has no flags and no writer.
class LayoutItem : public SharedRecord<LayoutItemData> {
public:
    LayoutItem() = default;
    LayoutItem(qint64 sortOrder, QString value, QString sound, QString tag)
        : SharedRecord(LayoutItemData{sortOrder, std::move(value), std::move(sound), std::move(tag)}) {}

    // "SortOrder", "Value", "Sound", "Tag".
    static LayoutItem fromJson(const Json& json);

    qint64 sortOrder() const { return _d().sortOrder; }
    const QString& value() const { return _d().value; }
    const QString& sound() const { return _d().sound; }
    const QString& tag() const { return _d().tag; }
};

}  // namespace notifications

}  // namespace corvane::models
