#pragma once

// A layout document: an account's board, or one of its settings documents.

#include "models/core/json_read.h"
#include "models/core/shared_record.h"
#include "models/layout/layout_item_set.h"

#include <QList>
#include <QString>

namespace corvane::models {

struct LayoutData {
    QString layoutId;
    QString accountId;
    QString name;
    bool isDefault = false;
    bool horizontalControlButtons = false;
    QList<LayoutItemSet> itemSets;
    bool operator==(const LayoutData&) const = default;
};

class Layout : public SharedRecord<LayoutData> {
public:
    Layout() = default;
    Layout(QString layoutId, QString accountId, QString name, bool isDefault, bool horizontalControlButtons,
           QList<LayoutItemSet> itemSets);

    // Lenient; the id comes from "LayoutId", or from "Id" when that is absent or null.
    static Layout fromJson(const Json& json);
    // The whole layout as the device caches keep it: "LayoutId", "AccountId", "Name",
    // "IsDefault", "HorizontalControlButtons", "ItemSets"; read back by fromJson.
    Json toCacheJson() const;

    const QString& layoutId() const { return _d().layoutId; }
    const QString& accountId() const { return _d().accountId; }
    const QString& name() const { return _d().name; }
    bool isDefault() const { return _d().isDefault; }
    bool horizontalControlButtons() const { return _d().horizontalControlButtons; }
    const QList<LayoutItemSet>& itemSets() const { return _d().itemSets; }

private:
    explicit Layout(LayoutData data) : SharedRecord(std::move(data)) {}
};

}  // namespace corvane::models
