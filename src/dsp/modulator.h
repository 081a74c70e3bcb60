#pragma once
// Text -> Baudot codes -> phase-continuous AFSK samples at SAMPLE_RATE.
#include "dsp/baudot.h"
#include "util/utf8.h" // utf8_decode, for this header's users

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

struct BaudotEncoder {
    bool figures = false;
    bool uos = true;
    CodeSet codeset = CodeSet::Us;

    void encode(char32_t c, std::vector<std::uint8_t>& codes);
};

struct Element {
    bool level;    // true = mark
    double length; // bit periods
};

// Fixed-capacity FIFO of elements that grows only when text is queued,
// so the per-sample refill never allocates.
class ElementQueue {
public:
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    std::size_t capacity() const { return buf_.size(); }
    void push_back(Element e);
    Element pop_front();
    const Element& operator[](std::size_t i) const;
    void clear() { head_ = 0; count_ = 0; }

private:
    std::vector<Element> buf_ = std::vector<Element>(64);
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

struct Modulator {
    ElementQueue bits;
    std::optional<bool> level;
    double mark = 2125;
    double shift = 170;
    double baud = 45.45;
    double stop_bits = 1.5;
    double phase = 0;
    double remaining = 0;
    bool reverse = false;
    BaudotEncoder encoder;
    bool diddle = true;

    void start();
    void queue_text(std::string_view utf8);
    void queue_code(std::uint8_t code);
    double next();

private:
    std::vector<std::uint8_t> codes_; // reused by queue_text
};

} // namespace zeb
