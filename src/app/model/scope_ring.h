/*
 * Holds the last N float pairs in one array, with a start index and a count that say which slots
 * are live. Writes fill the slot after the newest until the ring is full, then replace the oldest.
 * Indexing and iteration both turn an age, 0 being the oldest, into a slot.
 */
#pragma once
// The tuning scope's recent (Mark, Space) outputs: a fixed ring, so that the
// per-sample path never allocates (a deque would, every few dozen samples).
#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

namespace zeb {

template <std::size_t N> class PairRing {
public:
    using value_type = std::pair<float, float>;

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    static constexpr std::size_t capacity() { return N; }
    // Oldest first.
    const value_type& operator[](std::size_t i) const { return buf_[(head_ + i) % N]; }
    // Needs a non-empty ring: at count 0 the subtraction wraps round and the slot reached holds no
    // live pair.
    const value_type& back() const { return (*this)[count_ - 1]; }
    // When full, the oldest pair makes room.
    void push_back(value_type v) {
        // Once full, the oldest slot is also the next to write, so head_ moves on and count_
        // stays. With N = 4 and head_ = 3, the pair lands in slot 3 and head_ wraps to 0.
        if (count_ == N) {
            buf_[head_] = v;
            head_ = (head_ + 1) % N;
        } else {
            buf_[(head_ + count_) % N] = v;
            ++count_;
        }
    }
    void pop_front() {
        if (count_ == 0) return;
        head_ = (head_ + 1) % N;
        --count_;
    }
    void clear() { head_ = count_ = 0; }

    // Stores an age, not a slot: after pop_front, or a push into a full ring, the same iterator
    // refers to the next newer pair.
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PairRing::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;
        const_iterator() = default;
        const_iterator(const PairRing* r, std::size_t i) : r_(r), i_(i) {}
        reference operator*() const { return (*r_)[i_]; }
        pointer operator->() const { return &(*r_)[i_]; }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            auto t = *this;
            ++i_;
            return t;
        }
        // Only ages are compared, so both iterators must come from the same ring.
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }

    private:
        const PairRing* r_ = nullptr;
        std::size_t i_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }

private:
    std::array<value_type, N> buf_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

} // namespace zeb
