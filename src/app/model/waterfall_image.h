#pragma once
// The waterfall picture: W x H RGBA pixels, row 0 the newest, always one
// contiguous block for the texture upload. Scrolling by moving every row for
// each new spectrum row would copy the whole image 21 times a second of
// audio; instead the picture is a window that slides up through a buffer of
// twice its height, and the rows are moved back only once every H rows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace zeb {

class WaterfallImage {
public:
    WaterfallImage(std::size_t width, std::size_t height)
        : row_bytes_(width * 4), height_(height), buf_(row_bytes_ * height * 2),
          top_(height) {}

    void fill(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        for (std::size_t i = 0; i < buf_.size(); i += 4) {
            buf_[i] = r;
            buf_[i + 1] = g;
            buf_[i + 2] = b;
            buf_[i + 3] = a;
        }
    }

    // Moves every row down by one (the bottom row is lost) and returns the
    // new row 0 for the caller to paint; it still holds the old row 0.
    std::uint8_t* scroll() {
        if (top_ == 0) {
            // Rows 0 .. H-2 survive; put them at the bottom of the buffer.
            std::memmove(buf_.data() + height_ * row_bytes_, buf_.data(), (height_ - 1) * row_bytes_);
            top_ = height_;
            std::memcpy(buf_.data() + (top_ - 1) * row_bytes_, buf_.data() + top_ * row_bytes_, row_bytes_);
        } else {
            std::memcpy(buf_.data() + (top_ - 1) * row_bytes_, buf_.data() + top_ * row_bytes_, row_bytes_);
        }
        --top_;
        ++rows_;
        return row(0);
    }
    // Rows painted since the start: the picture changed when this did.
    std::uint64_t rows() const { return rows_; }

    std::uint8_t* row(std::size_t y) { return data() + y * row_bytes_; }
    const std::uint8_t* data() const { return buf_.data() + top_ * row_bytes_; }
    std::uint8_t* data() { return buf_.data() + top_ * row_bytes_; }
    std::size_t size() const { return row_bytes_ * height_; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + size(); }
    std::uint8_t operator[](std::size_t i) const { return data()[i]; }

    operator std::vector<std::uint8_t>() const { return {begin(), end()}; }
    friend bool operator==(const WaterfallImage& a, const WaterfallImage& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const WaterfallImage& a, const std::vector<std::uint8_t>& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    std::size_t row_bytes_;
    std::size_t height_;
    std::vector<std::uint8_t> buf_;
    std::size_t top_; // buffer row of picture row 0
    std::uint64_t rows_ = 0;
};

} // namespace zeb
