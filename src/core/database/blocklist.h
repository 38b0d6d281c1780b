#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

// A sequence kept in blocks of at most MaxBlock elements, so inserting or
// erasing in the middle moves one block's elements instead of every later
// one. The import removes and adds a fencer per record in lists of a
// hundred thousand; with one vector each record moved half the list.
// Positional access costs a binary search over the block starts.
template <typename T, int MaxBlock = 1024> class BlockList
{
    static_assert(MaxBlock >= 4);

public:
    int size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    T &operator[](int i)
    {
        const int b = blockOf(i);
        return m_blocks[idx(b)][idx(i - m_starts[idx(b)])];
    }
    const T &operator[](int i) const
    {
        const int b = blockOf(i);
        return m_blocks[idx(b)][idx(i - m_starts[idx(b)])];
    }

    void insert(int i, T value)
    {
        Q_ASSERT(i >= 0 && i <= m_size);
        if (m_blocks.empty()) {
            m_blocks.emplace_back().reserve(MaxBlock);
            m_starts.push_back(0);
        }
        // The end of the list belongs to the last block.
        const int b = i == m_size ? blockCount() - 1 : blockOf(i);
        std::vector<T> &block = m_blocks[idx(b)];
        block.insert(block.begin() + (i - m_starts[idx(b)]), std::move(value));
        ++m_size;
        shiftStarts(b + 1, 1);
        if (static_cast<int>(block.size()) > MaxBlock)
            split(b);
    }

    void pushBack(T value) { insert(m_size, std::move(value)); }

    T take(int i)
    {
        const int b = blockOf(i);
        std::vector<T> &block = m_blocks[idx(b)];
        const auto at = block.begin() + (i - m_starts[idx(b)]);
        T value = std::move(*at);
        block.erase(at);
        --m_size;
        shiftStarts(b + 1, -1);
        if (block.empty()) {
            m_blocks.erase(m_blocks.begin() + b);
            m_starts.erase(m_starts.begin() + b);
        } else if (static_cast<int>(block.size()) < MaxBlock / 4) {
            mergeWithNeighbour(b);
        }
        return value;
    }

    void erase(int i) { (void)take(i); }

    void clear()
    {
        m_blocks.clear();
        m_starts.clear();
        m_size = 0;
    }

    // Replaces the contents with these elements, in this order.
    void assign(std::vector<T> values)
    {
        clear();
        const std::size_t half = MaxBlock / 2;
        for (std::size_t from = 0; from < values.size(); from += half) {
            const std::size_t to = std::min(values.size(), from + half);
            std::vector<T> &block = m_blocks.emplace_back();
            block.reserve(MaxBlock);
            std::move(values.begin() + static_cast<std::ptrdiff_t>(from),
                      values.begin() + static_cast<std::ptrdiff_t>(to), std::back_inserter(block));
            m_starts.push_back(m_size);
            m_size += static_cast<int>(to - from);
        }
    }

    // Empties the list into one vector, in order.
    std::vector<T> takeAll()
    {
        std::vector<T> values;
        values.reserve(idx(m_size));
        for (std::vector<T> &block : m_blocks)
            std::move(block.begin(), block.end(), std::back_inserter(values));
        clear();
        return values;
    }

    // Calls f(position, element) for each element in order; f returns false
    // to stop. Returns the position it stopped at, or -1.
    template <typename F> int findIf(F f) const
    {
        int position = 0;
        for (const std::vector<T> &block : m_blocks) {
            for (const T &value : block) {
                if (f(value))
                    return position;
                ++position;
            }
        }
        return -1;
    }

    template <typename F> void forEach(F f)
    {
        for (std::vector<T> &block : m_blocks) {
            for (T &value : block)
                f(value);
        }
    }
    template <typename F> void forEach(F f) const
    {
        for (const std::vector<T> &block : m_blocks) {
            for (const T &value : block)
                f(value);
        }
    }

    // The first position whose element does not satisfy pred, for a list
    // partitioned by it (pred holds for a prefix), as std::partition_point.
    template <typename Pred> int partitionPoint(Pred pred) const
    {
        const auto block = std::partition_point(m_blocks.begin(), m_blocks.end(),
                                                [&pred](const std::vector<T> &b) { return pred(b.back()); });
        if (block == m_blocks.end())
            return m_size;
        const auto b = block - m_blocks.begin();
        const auto inBlock = std::partition_point(block->begin(), block->end(), pred);
        return m_starts[idx(static_cast<int>(b))] + static_cast<int>(inBlock - block->begin());
    }

private:
    static std::size_t idx(int i) { return static_cast<std::size_t>(i); }
    int blockCount() const { return static_cast<int>(m_blocks.size()); }

    int blockOf(int i) const
    {
        Q_ASSERT(i >= 0 && i < m_size);
        return static_cast<int>(std::upper_bound(m_starts.begin(), m_starts.end(), i) - m_starts.begin()) - 1;
    }

    void shiftStarts(int fromBlock, int by)
    {
        for (std::size_t b = idx(fromBlock); b < m_starts.size(); ++b)
            m_starts[b] += by;
    }

    void split(int b)
    {
        std::vector<T> &full = m_blocks[idx(b)];
        const std::size_t keep = full.size() / 2;
        std::vector<T> second;
        second.reserve(MaxBlock);
        std::move(full.begin() + static_cast<std::ptrdiff_t>(keep), full.end(), std::back_inserter(second));
        full.erase(full.begin() + static_cast<std::ptrdiff_t>(keep), full.end());
        const int secondStart = m_starts[idx(b)] + static_cast<int>(keep);
        m_blocks.insert(m_blocks.begin() + b + 1, std::move(second));
        m_starts.insert(m_starts.begin() + b + 1, secondStart);
    }

    // Small blocks are joined so the number of blocks, and with it the cost
    // of every insert and erase, stays proportional to the size.
    void mergeWithNeighbour(int b)
    {
        const int into = b > 0 ? b - 1 : b + 1 < blockCount() ? b : -1;
        if (into < 0)
            return;
        std::vector<T> &first = m_blocks[idx(into)];
        std::vector<T> &second = m_blocks[idx(into + 1)];
        if (static_cast<int>(first.size() + second.size()) > MaxBlock)
            return;
        std::move(second.begin(), second.end(), std::back_inserter(first));
        m_blocks.erase(m_blocks.begin() + into + 1);
        m_starts.erase(m_starts.begin() + into + 1);
    }

    std::vector<std::vector<T>> m_blocks;
    std::vector<int> m_starts; // position of each block's first element
    int m_size = 0;
};
