/*
 * Tallies entries per label with their optional answer times, and reports the labels with the
 * highest counts as JSON, folding those beyond the limit into one closing item. Adding and
 * removing keep each label's answers and the overall answers in step, because the closing item's
 * count and median are derived by subtracting the listed labels from the totals. The ranking is
 * built by the first report; from then on every change maintains it.
 */
#include "backend/label_counts.h"

namespace corvane::backend {

namespace {

// For an even number of values this is the upper middle one: of 4, index 2.
Json medianOf(const RankedValues& values) {
    if (values.isEmpty()) return nullptr;
    return values.at(values.size() / 2);
}

Json countItem(const QString& label, qint64 n, Json median) {
    Json c = Json::object();
    c["label"] = toStd(label);
    c["n"] = n;
    c["med"] = std::move(median);
    return c;
}

}  // namespace

void LabelCounts::add(const QString& label, std::optional<qint64> answerSec) {
    if (label.isEmpty()) return;
    Label& l = _labels[label];
    // The count is part of the ranking key, so the old entry must go before the count changes.
    if (_ranked && l.n > 0) _ranking.erase({-l.n, label});
    ++l.n;
    ++_count;
    if (answerSec) {
        l.answers.insert(*answerSec);
        _answers.insert(*answerSec);
    }
    if (_ranked) _ranking.insert({-l.n, label});
}

void LabelCounts::remove(const QString& label, std::optional<qint64> answerSec) {
    const auto it = _labels.find(label);
    if (label.isEmpty() || it == _labels.end()) return;
    if (_ranked) _ranking.erase({-it->n, label});
    --it->n;
    --_count;
    // The overall answers lose a value only if this label held it.
    if (answerSec && it->answers.erase(*answerSec)) _answers.erase(*answerSec);
    if (it->n <= 0)
        _labels.erase(it);
    else if (_ranked)
        _ranking.insert({-it->n, label});
}

Json LabelCounts::toJson(qsizetype maxLabels) const {
    if (!_ranked) {
        // Negated counts put the largest first.
        for (auto it = _labels.cbegin(); it != _labels.cend(); ++it) _ranking.insert({-it->n, it.key()});
        _ranked = true;
    }
    Json out = Json::array();
    std::vector<const RankedValues*> named;
    qint64 namedCount = 0;
    qsizetype namedAnswers = 0;
    for (auto it = _ranking.cbegin(); it != _ranking.cend() && out.size() < std::size_t(maxLabels); ++it) {
        const Label& l = *_labels.constFind(it->second);
        out.push_back(countItem(it->second, l.n, medianOf(l.answers)));
        named.push_back(&l.answers);
        namedCount += l.n;
        namedAnswers += l.answers.size();
    }
    const auto restLabels = static_cast<qsizetype>(_ranking.size()) - static_cast<qsizetype>(named.size());
    if (restLabels <= 0) return out;
    // The rest's answers are every answer but the named labels': the median of the rest is
    // the first of every answer, in order, with half the rest's answers at or below it.
    const qsizetype restAnswers = _answers.size() - namedAnswers;
    Json median = nullptr;
    if (restAnswers > 0) {
        // Matches medianOf: of 4 answers, the third.
        const qsizetype wanted = restAnswers / 2 + 1;
        const auto restAtMost = [&](qint64 value) {
            qsizetype n = _answers.countAtMost(value);
            for (const RankedValues* answers : named) n -= answers->countAtMost(value);
            return n;
        };
        // With answers 1, 2, 3, 5, 8 and 2, 5 under listed labels, two are wanted: value 2 covers
        // one, 3 covers two, so 3 is the median.
        qsizetype low = 0, high = _answers.size() - 1;
        while (low < high) {
            const qsizetype mid = low + (high - low) / 2;
            if (restAtMost(_answers.at(mid)) >= wanted)
                high = mid;
            else
                low = mid + 1;
        }
        median = _answers.at(low);
    }
    Json other = countItem(QStringLiteral("other"), _count - namedCount, std::move(median));
    // Tells this item from a real label named "other".
    other["other"] = true;
    other["labels"] = restLabels;
    out.push_back(other);
    return out;
}

}  // namespace corvane::backend
