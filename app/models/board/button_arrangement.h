#pragma once

// A device's own arrangement of the board's buttons into titled columns, each
// listing its buttons by key. Kept on the device as {"c": [{"t": title, "k": [keys]}]}.

#include "models/board/button_purpose.h"
#include "models/core/json_read.h"
#include "models/layout/layout_item.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace corvane::models {

class ArrangedColumn {
public:
    ArrangedColumn() = default;
    ArrangedColumn(QString title, QStringList keys) : _title(std::move(title)), _keys(std::move(keys)) {}

    // None unless an object; keys are the non-empty texts of "k".
    static std::optional<ArrangedColumn> fromJson(const Json& json);
    Json toJson() const;

    const QString& title() const { return _title; }
    const QStringList& keys() const { return _keys; }
    friend bool operator==(const ArrangedColumn&, const ArrangedColumn&) = default;

private:
    QString _title;
    QStringList _keys;
};

class ButtonArrangement {
public:
    ButtonArrangement() = default;
    explicit ButtonArrangement(QList<ArrangedColumn> columns) : _columns(std::move(columns)) {}

    // None unless an object whose "c" is a list yielding at least one column.
    static std::optional<ButtonArrangement> fromJson(const Json& json);
    Json toJson() const;

    const QList<ArrangedColumn>& columns() const { return _columns; }
    friend bool operator==(const ButtonArrangement&, const ButtonArrangement&) = default;

private:
    QList<ArrangedColumn> _columns;
};

// "p:<purpose>:<trimmed label>".
QString arrangementLabelKey(const LayoutItem& button, ButtonPurpose purpose);
// "b:<id>|<label key>" for a button with an id, else the label key.
QString arrangementKey(const LayoutItem& button, ButtonPurpose purpose);
// (button id, label key) of a key.
std::pair<std::optional<QString>, std::optional<QString>> splitArrangementKey(const QString& key);

}  // namespace corvane::models
