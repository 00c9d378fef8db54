#pragma once

// One column of a board (or of a settings layout): a titled, weighted set of buttons.

#include "models/core/json_read.h"
#include "models/core/shared_record.h"
#include "models/layout/layout_item.h"

#include <QList>
#include <QString>

namespace corvane::models {

struct LayoutItemSetData {
    QString name;
    qint64 size = 1;
    QString foregroundColor = QStringLiteral("white");
    QString backgroundColor = QStringLiteral("black");
    QString tag;
    QList<LayoutItem> items;
    bool operator==(const LayoutItemSetData&) const = default;
};

class LayoutItemSet : public SharedRecord<LayoutItemSetData> {
public:
    LayoutItemSet() = default;
    LayoutItemSet(QString name, qint64 size, QString foregroundColor, QString backgroundColor, QString tag,
                  QList<LayoutItem> items);

    // Lenient; the items come sorted by sort order (equal orders keep document order).
    static LayoutItemSet fromJson(const Json& json);
    // "MessageName", "Name", "Size", "ForegroundColor", "BackgroundColor", "Tag", "Items",
    // "Active", "MessageType"; items in list order, not renumbered.
    Json toJson() const;

    const QString& name() const { return _d().name; }
    // The width weight as read, also when below 1.
    qint64 size() const { return _d().size; }
    const QString& foregroundColor() const { return _d().foregroundColor; }
    const QString& backgroundColor() const { return _d().backgroundColor; }
    const QString& tag() const { return _d().tag; }
    const QList<LayoutItem>& items() const { return _d().items; }

    // A copy with these items and this title; size, colours and tag kept.
    LayoutItemSet copyWith(const QList<LayoutItem>& items, const QString& title) const;
    LayoutItemSet withItems(const QList<LayoutItem>& items) const;

private:
    explicit LayoutItemSet(LayoutItemSetData data) : SharedRecord(std::move(data)) {}
};

// The sets without their hidden buttons; a set with none hidden is passed on as
// the same record, a set whose buttons are all hidden stays, empty.
QList<LayoutItemSet> visibleItemSets(const QList<LayoutItemSet>& sets);

}  // namespace corvane::models
