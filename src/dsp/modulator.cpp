#include "dsp/modulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zeb {

void BaudotEncoder::encode(char32_t c, std::vector<std::uint8_t>& codes) {
    auto in_letters = [&](std::uint8_t code) {
        if (figures) {
            codes.push_back(LTRS);
            figures = false;
        }
        codes.push_back(code);
    };

    if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';
    if (c == 0) {
        in_letters(0);
        return;
    }
    if (c == 10) {
        codes.push_back(8);
        codes.push_back(2);
        return;
    }
    if (c == 13) {
        in_letters(8);
        return;
    }
    if (c == U' ') {
        codes.push_back(4);
        if (uos) figures = false;
        return;
    }
    if (c >= U'A' && c <= U'Z') {
        for (std::uint8_t i = 0; i < 32; ++i) {
            if (LETTERS[i] == c) {
                in_letters(i);
                return;
            }
        }
    }
    const char32_t* table = figures_table(codeset);
    for (std::uint8_t i = 0; i < 32; ++i) {
        if (table[i] == c) {
            if (!figures) {
                codes.push_back(FIGS);
                figures = true;
            }
            codes.push_back(i);
            return;
        }
    }
    // Not sendable: dropped, shift state untouched.
}

void ElementQueue::push_back(Element e) {
    if (count_ == buf_.size()) {
        // Unroll the ring into a buffer twice as large.
        std::vector<Element> grown(buf_.size() * 2);
        for (std::size_t i = 0; i < count_; ++i)
            grown[i] = buf_[(head_ + i) % buf_.size()];
        buf_ = std::move(grown);
        head_ = 0;
    }
    buf_[(head_ + count_) % buf_.size()] = e;
    ++count_;
}

Element ElementQueue::pop_front() {
    if (count_ == 0) return {true, 1.0};
    const Element e = buf_[head_];
    head_ = (head_ + 1) % buf_.size();
    --count_;
    return e;
}

const Element& ElementQueue::operator[](std::size_t i) const {
    return buf_[(head_ + i) % buf_.size()];
}

void Modulator::queue_code(std::uint8_t code) {
    bits.push_back({false, 1.0});
    for (int i = 0; i < 5; ++i)
        bits.push_back({((code >> i) & 1) != 0, 1.0});
    bits.push_back({true, stop_bits});
}

void Modulator::start() {
    encoder.figures = false;
    queue_code(LTRS);
    queue_code(LTRS);
}

void Modulator::queue_text(std::string_view utf8) {
    // Owners queue one character at a time while transmitting: reuse the
    // code list so that this allocates only when the element queue grows.
    for (std::size_t i = 0; i < utf8.size();) {
        // A bad sequence is one U+FFFD, as in utf8_decode.
        const Utf8Step c = utf8_step(utf8, i);
        i += c.length;
        codes_.clear();
        encoder.encode(c.code, codes_);
        for (std::uint8_t code : codes_)
            queue_code(code);
    }
}

double Modulator::next() {
    constexpr double two_pi = 2.0 * std::numbers::pi;
    if (!level) {
        if (bits.empty()) {
            if (diddle)
                queue_code(LTRS);
            else
                bits.push_back({true, 1.0});
        }
        const Element e = bits.pop_front();
        level = e.level;
        const double samples = SAMPLE_RATE * e.length / baud;
        if (std::isfinite(samples) && samples >= 0) {
            remaining += samples;
        } else {
            // A zero, negative or NaN baud or stop length: a one-sample element
            // instead of an element that never ends.
            remaining = 0;
        }
    }
    double f = mark;
    if (*level == reverse) f += shift;
    double step = two_pi * f / SAMPLE_RATE;
    if (!std::isfinite(step)) step = 0; // a NaN phase would never recover
    phase += step;
    if (phase > two_pi) phase -= two_pi;
    if (phase < 0 || phase > two_pi) phase -= two_pi * std::floor(phase / two_pi);
    remaining -= 1;
    if (remaining <= 0) level.reset();
    return std::sin(phase);
}

} // namespace zeb
