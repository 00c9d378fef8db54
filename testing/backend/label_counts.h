// How often each label of one kind (rooms, people or actions) was paged in a period and how
// fast its pages were answered, kept up to date page by page. Listed busiest first: the
// busiest `maxLabels` by name, the rest together in one "other" item, so the list stays
// bounded however many labels were uploaded.
#pragma once

#include "backend/json_util.h"
#include "backend/ranked_values.h"

#include <QHash>
#include <QString>
#include <optional>
#include <set>
#include <utility>

namespace corvane::backend {

class LabelCounts {
public:
    // A page of that label (none when empty) answered within `answerSec`, if it was.
    void add(const QString& label, std::optional<qint64> answerSec);
    void remove(const QString& label, std::optional<qint64> answerSec);
    // Distinct labels counted.
    qsizetype size() const { return _labels.size(); }
    // [{"label", "n", "med"}…], then {"label": "other", "n", "med", "other": true, "labels"}.
    Json toJson(qsizetype maxLabels) const;

private:
    struct Label {
        qint64 n = 0;
        RankedValues answers;
    };
    // Minus the count, then the label: the busiest first, ties by label.
    using Rank = std::pair<qint64, QString>;

    QHash<QString, Label> _labels;
    RankedValues _answers;  // of every label, so the rest's median needs no list of its own
    qint64 _count = 0;
    // Made when first listed; kept in step after that.
    mutable std::set<Rank> _ranking;
    mutable bool _ranked = false;
};

}  // namespace corvane::backend
