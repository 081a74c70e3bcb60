#include "dsp/modulator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zeb {

namespace {

// One code point from s at i (< s.size()), advancing i. An invalid or
// truncated sequence gives U+FFFD and skips its longest valid prefix.
char32_t next_code_point(std::string_view s, std::size_t& i) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    const unsigned char b = p[i];
    if (b < 0x80) {
        ++i;
        return b;
    }
    std::size_t len = 0;
    char32_t cp = 0;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        cp = b & 0x0F;
        if (b == 0xE0) lo = 0xA0; // overlong
        if (b == 0xED) hi = 0x9F; // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        cp = b & 0x07;
        if (b == 0xF0) lo = 0x90; // overlong
        if (b == 0xF4) hi = 0x8F; // above U+10FFFF
    } else {
        ++i;
        return 0xFFFD;
    }
    std::size_t j = 1;
    for (; j < len && i + j < n; ++j) {
        const unsigned char c = p[i + j];
        if (c < (j == 1 ? lo : 0x80) || c > (j == 1 ? hi : 0xBF)) break;
        cp = (cp << 6) | (c & 0x3F);
    }
    i += j;
    return j == len ? cp : 0xFFFD;
}

} // namespace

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
        codes_.clear();
        encoder.encode(next_code_point(utf8, i), codes_);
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

std::u32string utf8_decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();)
        out.push_back(next_code_point(s, i));
    return out;
}

} // namespace zeb
