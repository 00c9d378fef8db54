#pragma once

// The purpose of every button of one board, worked out from "is" tags and the
// board's who and room columns.

#include "models/board/button_purpose.h"
#include "models/core/shared_record.h"
#include "models/layout/layout_item_set.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane::models {

struct PurposeItem {
    LayoutItem it;  // the button
    int item = 0;   // its index within its set
    int set = 0;    // its set's index
};

struct LayoutPurposesData {
    QList<LayoutItemSet> itemSets;
    int roomColumn = -1;
    int whoColumn = -1;
    QList<QList<ButtonPurpose>> purposes;
};

class LayoutPurposes : public SharedRecord<LayoutPurposesData> {
public:
    LayoutPurposes() = default;

    // The room column from the configured title (or "where", or, with the
    // fallback, the last column), then `infer`.
    static LayoutPurposes of(const QList<LayoutItemSet>& itemSets, const std::optional<QString>& roomColumnTitle,
                             bool lastColumnFallback = true);
    static LayoutPurposes infer(const QList<LayoutItemSet>& itemSets, int roomColumn);
    // Whether a title is "where" or the configured room column title (both trimmed, any case).
    static bool isNamedOrConfigured(const QString& title, const std::optional<QString>& configured);

    const QList<LayoutItemSet>& itemSets() const { return _d().itemSets; }
    int roomColumn() const { return _d().roomColumn; }
    int whoColumn() const { return _d().whoColumn; }
    const QList<QList<ButtonPurpose>>& purposes() const { return _d().purposes; }

    // The purpose of an untagged button in that column.
    ButtonPurpose defaultFor(int columnIndex) const;
    // Indexes must come from the board this was built from.
    ButtonPurpose at(int setIndex, int itemIndex) const;
    QList<PurposeItem> itemsOf(ButtonPurpose purpose) const;
    // The trimmed labels of that purpose, blanks dropped, each once.
    QStringList valuesOf(ButtonPurpose purpose) const;
    // The column holding most buttons of that purpose; the room or who column when it holds as many.
    int mainColumnOf(ButtonPurpose purpose) const;

private:
    explicit LayoutPurposes(LayoutPurposesData data) : SharedRecord(std::move(data)) {}
};

}  // namespace corvane::models
