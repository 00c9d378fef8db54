/*
 * Answers rank questions over a changing set of numbers by keeping them in sorted blocks that
 * together form one ascending run. Values added before the first read wait unsorted, and the next
 * erase, lookup or count sorts them all into blocks at once. From then on an insert goes straight
 * to its place, until erasing has emptied the last block.
 */
#include "backend/ranked_values.h"

#include <algorithm>

namespace corvane::backend {

namespace {

using Block = std::vector<qint64>;

// The first block whose last value is at least `value`, or the end.
std::vector<Block>::iterator blockFor(std::vector<Block>& blocks, qint64 value) {
    return std::lower_bound(blocks.begin(), blocks.end(), value, [](const Block& b, qint64 v) { return b.back() < v; });
}

}  // namespace

void RankedValues::insert(qint64 value) {
    ++_size;
    if (_blocks.empty() || !_unsorted.empty()) {
        _unsorted.push_back(value);
        return;
    }
    auto block = blockFor(_blocks, value);
    // A value above every block's last one goes at the end of the last block; there is at least
    // one block here, so stepping back is valid.
    if (block == _blocks.end()) --block;
    block->insert(std::upper_bound(block->begin(), block->end(), value), value);
    if (block->size() < 2 * blockSize) return;
    // At 512 values the block splits into two of 256, the upper half following directly to keep
    // the order.
    Block upper(block->begin() + static_cast<std::ptrdiff_t>(blockSize), block->end());
    block->resize(blockSize);
    _blocks.insert(block + 1, std::move(upper));
}

bool RankedValues::erase(qint64 value) {
    settle();
    const auto block = blockFor(_blocks, value);
    if (block == _blocks.end()) return false;
    const auto at = std::lower_bound(block->begin(), block->end(), value);
    if (at == block->end() || *at != value) return false;
    block->erase(at);
    // An empty block must go, because blockFor reads the last value of the blocks it tests.
    if (block->empty()) _blocks.erase(block);
    --_size;
    return true;
}

qint64 RankedValues::at(qsizetype k) const {
    settle();
    auto index = static_cast<std::size_t>(k);
    for (const Block& block : _blocks) {
        if (index < block.size()) return block[index];
        // With two blocks of 256, k = 300 skips the first and reads index 44 of the second.
        index -= block.size();
    }
    Q_ASSERT(false);
    return 0;
}

qsizetype RankedValues::countAtMost(qint64 value) const {
    settle();
    std::size_t n = 0;
    for (const Block& block : _blocks) {
        if (block.back() <= value) {
            n += block.size();
            continue;
        }
        n += static_cast<std::size_t>(std::upper_bound(block.begin(), block.end(), value) - block.begin());
        break;
    }
    return static_cast<qsizetype>(n);
}

void RankedValues::settle() const {
    if (_unsorted.empty()) return;
    Block all;
    all.reserve(static_cast<std::size_t>(_size));
    for (const Block& block : _blocks) all.insert(all.end(), block.begin(), block.end());
    all.insert(all.end(), _unsorted.begin(), _unsorted.end());
    _unsorted.clear();
    _unsorted.shrink_to_fit();
    std::sort(all.begin(), all.end());
    _blocks.clear();
    // 600 values become blocks of 256, 256 and 88.
    for (std::size_t from = 0; from < all.size(); from += blockSize)
        _blocks.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(from),
                             all.begin() + static_cast<std::ptrdiff_t>(std::min(all.size(), from + blockSize)));
}

}  // namespace corvane::backend
