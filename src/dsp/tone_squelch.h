#pragma once
// The weak-signal decoder's squelch. Its evidence is the better tone's bit
// energy against the bit energy midway between the tones, both summed over
// the last character: noise alone gives the two the same mean (their ratio
// is the mean of the larger of two noise energies, 1.5), a station
// 1 + its bit signal-to-noise ratio. A broadband crash lifts both alike;
// so does a change of the noise floor, however fast. The level is that
// signal-to-noise ratio on the 0 ... 1200 scale, 600 at the threshold for
// an operator (see LEVEL_AT_600_DB), 50 a dB. Between the tones a strong
// station's own keying spectrum lies only 12 to 20 dB below them; while it is
// received the reference follows that spill down as a fade takes it away,
// instead of holding a second's mean of it and shutting in the fade.
#include <array>
#include <cstddef>
#include <cstdint>

namespace zeb {

class ToneSquelch {
public:
    // Bit signal-to-noise ratio at level 600, in dB. Noise alone reads
    // about 250 (the 1.5 of its ratio), rarely above 550 over a character;
    // a station at -10 dB in 2500 Hz at 45.45 baud about 770. Measured with
    // zeb-cer: the lowest threshold that kept ten minutes of noise to at
    // most a character, on two seeds.
    static constexpr double LEVEL_AT_600_DB = 4.0;
    static constexpr double LEVEL_PER_DB = 50.0;
    static constexpr std::size_t MAX_BLOCKS = 256;

    // Sums over `blocks` blocks (one character); starts empty, reading 0.
    void reset(std::size_t blocks);
    // One block: the better tone's bit energy and the one between the tones;
    // `receiving` once a station has held the squelch open for a while.
    void push(double best, double between, bool receiving = false);
    double level() const { return level_; }
    // The level of sums of the better tone's and the midway energy.
    static double level_of(double best, double between);

private:
    friend struct SensitiveProbe; // a test sets the level
    std::array<double, 2 * MAX_BLOCKS> ring_{}; // (best, between) per block
    std::size_t len_ = 1, pos_ = 0, filled_ = 0;
    std::size_t settle_ = 0; // blocks until noise after silence is measured
    double best_sum_ = 0, between_sum_ = 0;
    double between_slow_ = 0; // the between energy over about a second
    double slow_k_ = 0.01;
    double level_ = 0;
};

// Characters decided while the squelch was shut, kept for up to one
// character time in case it opens: the first word of a weak station.
class HeldChars {
public:
    static constexpr std::size_t MAX = 8;
    // `at` when it was decided, `start` where its frame starts, `level` its frame's own.
    void hold(char32_t c, float confidence, std::int64_t at, std::int64_t start, double level);
    // Forgets what was decided before `oldest`.
    void expire(std::int64_t oldest);
    // Each kept character with its confidence, its frame's start and level, oldest first.
    template <class F> void release(F&& emit) {
        for (std::size_t i = 0; i < n_; ++i) emit(chars_[i], confidence_[i], start_[i], level_[i]);
        n_ = 0;
    }
    void clear() { n_ = 0; }
    bool empty() const { return n_ == 0; }

private:
    std::array<char32_t, MAX> chars_{};
    std::array<float, MAX> confidence_{};
    std::array<std::int64_t, MAX> at_{};
    std::array<std::int64_t, MAX> start_{};
    std::array<double, MAX> level_{};
    std::size_t n_ = 0;
};

} // namespace zeb
