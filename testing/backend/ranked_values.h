// A changing collection of numbers kept in order, for medians and percentiles that stay
// cheap to read while values come and go: sorted blocks of a few hundred, so adding or
// removing one moves at most one block, and the k-th value is a walk over the blocks.
#pragma once

#include <QtGlobal>
#include <vector>

namespace corvane::backend {

class RankedValues {
public:
    void insert(qint64 value);
    // Removes one value equal to `value`; false when there is none.
    bool erase(qint64 value);
    qsizetype size() const { return _size; }
    bool isEmpty() const { return _size == 0; }
    // The k-th smallest, from 0; k < size().
    qint64 at(qsizetype k) const;
    // How many are at most `value`.
    qsizetype countAtMost(qint64 value) const;

private:
    // Values added while nothing is in order yet (the first count of a period) are sorted
    // once, when first read, instead of each finding its place.
    void settle() const;
    static constexpr std::size_t blockSize = 256;

    mutable std::vector<std::vector<qint64>> _blocks;  // each sorted, none empty, in order
    mutable std::vector<qint64> _unsorted;
    qsizetype _size = 0;
};

}  // namespace corvane::backend
