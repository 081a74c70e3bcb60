#include "dsp/tone_squelch.h"

#include <algorithm>
#include <cmath>

namespace zeb {

void ToneSquelch::reset(std::size_t blocks) {
    len_ = std::clamp<std::size_t>(blocks, 1, MAX_BLOCKS);
    ring_.fill(0);
    pos_ = filled_ = settle_ = 0;
    best_sum_ = between_sum_ = 0;
    between_slow_ = 0;
    slow_k_ = 1.0 / (7.0 * static_cast<double>(len_)); // about a second at 45.45 baud
    level_ = 0;
}

void ToneSquelch::push(double best, double between, bool receiving) {
    double* r = ring_.data() + 2 * pos_;
    best_sum_ += best - r[0];
    between_sum_ += between - r[1];
    r[0] = best;
    r[1] = between;
    if (++pos_ == len_) {
        pos_ = 0;
        // Rounding in the running sums is cleared once per turn.
        best_sum_ = between_sum_ = 0;
        for (std::size_t i = 0; i < len_; ++i) {
            best_sum_ += ring_[2 * i];
            between_sum_ += ring_[2 * i + 1];
        }
    }
    if (filled_ < len_) ++filled_;
    // Out of (nearly) digital silence the first blocks of noise are too few
    // to measure it by: the level waits for a character of them.
    if (!receiving && between > 100 * between_slow_ && filled_ == len_) settle_ = len_;
    const double between_now = between_sum_ / static_cast<double>(len_);
    // The slow mean starts from the first character (of noise after silence) at once.
    const double len = static_cast<double>(len_);
    // Down with the station's fade, in half a character, once its spill has
    // halved (a weak station's spill is mostly noise, and its end is closed
    // on as before); not once its tone is gone far below the reference (the
    // end of a strong one's transmission).
    const bool falls = receiving && 2 * between_now < between_slow_ && 4 * best > between_slow_;
    const double k = filled_ < len_ ? 1.0 / static_cast<double>(filled_) : settle_ > 0 ? 4.0 / len : falls ? 2.0 / len : slow_k_;
    between_slow_ += (between_now - between_slow_) * k;
    const double ref = std::max(between_now, between_slow_) * static_cast<double>(len_);
    if (filled_ < len_ || settle_ > 0 || !(ref > 0)) {
        if (settle_ > 0) --settle_;
        level_ = 0; // not a character's worth yet, or digital silence
        return;
    }
    level_ = level_of(best_sum_, ref);
}

double ToneSquelch::level_of(double best, double between) {
    if (!(between > 0)) return 0;
    const double snr = std::max(best / between - 1.0, 1e-6);
    return std::clamp(600.0 + LEVEL_PER_DB * (10.0 * std::log10(snr) - LEVEL_AT_600_DB), 0.0, 1200.0);
}

void HeldChars::hold(char32_t c, float confidence, std::int64_t at, std::int64_t start, double level) {
    if (n_ == MAX) expire(at_[0] + 1); // the oldest makes room
    chars_[n_] = c;
    confidence_[n_] = confidence;
    at_[n_] = at;
    start_[n_] = start;
    level_[n_] = level;
    ++n_;
}

void HeldChars::expire(std::int64_t oldest) {
    std::size_t k = 0;
    while (k < n_ && at_[k] < oldest) ++k;
    if (k == 0) return;
    std::copy(chars_.begin() + static_cast<std::ptrdiff_t>(k), chars_.begin() + static_cast<std::ptrdiff_t>(n_), chars_.begin());
    std::copy(confidence_.begin() + static_cast<std::ptrdiff_t>(k), confidence_.begin() + static_cast<std::ptrdiff_t>(n_), confidence_.begin());
    std::copy(at_.begin() + static_cast<std::ptrdiff_t>(k), at_.begin() + static_cast<std::ptrdiff_t>(n_), at_.begin());
    std::copy(start_.begin() + static_cast<std::ptrdiff_t>(k), start_.begin() + static_cast<std::ptrdiff_t>(n_), start_.begin());
    std::copy(level_.begin() + static_cast<std::ptrdiff_t>(k), level_.begin() + static_cast<std::ptrdiff_t>(n_), level_.begin());
    n_ -= k;
}

} // namespace zeb
