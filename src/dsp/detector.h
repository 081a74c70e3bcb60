#pragma once
// What the receive path asks of a decoder, whichever one runs: settings in,
// blocks of samples in, characters and the screen's readouts out.
#include "dsp/baudot.h"
#include "dsp/demod_settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zeb {

// Input samples beyond four times full scale are no audio from a sound card
// or a sane file: they are taken as this bound, with their sign, and NaN and
// infinities as 0. A tight bound, because a decoder's levels follow the
// input, and the weaker the signal is beside such a click, the longer the
// click outlasts the signal.
inline constexpr double SAMPLE_LIMIT = 4;

inline double bound_sample(double x) {
    if (std::abs(x) <= SAMPLE_LIMIT) [[likely]]
        return x;
    if (!std::isfinite(x)) return 0;
    return std::copysign(SAMPLE_LIMIT, x);
}

// One decoded character.
struct DecodedChar {
    char32_t c = 0;
    std::uint32_t at = 0;   // the sample of the block after which it came
    float confidence = 1.0f; // 0 ... 1: how sure the decision was
};

// What one block gives back, sample by sample where the screen follows it.
struct DetectorBlock {
    static constexpr std::size_t MAX = 2048; // samples per block at most
    std::array<float, MAX> mark_out{}, space_out{}; // the tone outputs, for the tuning scope
    std::array<bool, MAX> open{};                   // the squelch after each sample
    std::vector<DecodedChar> chars;                 // in order
};

class Detector {
public:
    virtual ~Detector() = default;
    Detector(const Detector&) = delete;
    Detector& operator=(const Detector&) = delete;

    // New settings, keeping the signal state where they allow.
    virtual void apply(const DemodSettings& s) = 0;
    // At most DetectorBlock::MAX samples at 11025 Hz, each within
    // bound_sample's limits. `out` is overwritten.
    virtual void process_block(std::span<const float> in, DetectorBlock& out) = 0;
    // The signal level on the squelch's 0 ... 1200 scale.
    virtual double squelch_level() const = 0;
    bool squelch_open() const { return squelch_level() >= settings_.squelch; }
    // No signal follows (a file has ended): the level and the tone outputs
    // show rest instead of what the last samples left in them.
    virtual void rest() = 0;

    // The settings as last given to apply: what the owner compares its own
    // with. The tones in force are clamped into the band, apart from them.
    const DemodSettings& settings() const { return settings_; }
    double clamped_mark() const { return mark_; }
    double clamped_shift() const { return shift_; }
    // Mark minus Space, nominally -1 ... 1.
    double disc() const { return disc_; }
    float mark_out() const { return mark_out_; }
    float space_out() const { return space_out_; }
    // They only grow while the decoder lives.
    std::uint64_t char_count() const { return char_count_; }
    std::uint64_t frame_errors() const { return frame_errors_; }
    // The code table in use, set from the operator's settings every frame.
    void set_code(CodeSet codeset, bool uos) {
        codeset_ = codeset;
        uos_ = uos;
    }
    CodeSet codeset() const { return codeset_; }
    bool uos() const { return uos_; }
    bool figures() const { return figures_; }

protected:
    friend struct DetectorProbe; // the tests' view of the readouts below
    Detector() = default;

    // The block loop of both decoders: `step(x)` for each sample, then the
    // tone outputs and `open()`, and the characters `step` left in `chars`
    // with their confidences where the decoder keeps them (else 1).
    template <class Step, class Open>
    void run_block(std::span<const float> in, DetectorBlock& out, std::vector<char32_t>& chars,
                   const std::vector<float>& confidence, Step&& step, Open&& open) {
        out.chars.clear();
        const std::size_t n = std::min(in.size(), DetectorBlock::MAX);
        for (std::size_t i = 0; i < n; ++i) {
            step(static_cast<double>(in[i]));
            out.mark_out[i] = mark_out_;
            out.space_out[i] = space_out_;
            out.open[i] = open();
            if (!chars.empty()) [[unlikely]] {
                for (std::size_t k = 0; k < chars.size(); ++k)
                    out.chars.push_back({chars[k], static_cast<std::uint32_t>(i),
                                         k < confidence.size() ? confidence[k] : 1.0f});
                chars.clear();
            }
        }
    }

    DemodSettings settings_;
    double mark_ = 0, shift_ = 0; // mark and shift clamped into the band
    double disc_ = 0;
    float mark_out_ = 0, space_out_ = 0;
    std::uint64_t char_count_ = 0, frame_errors_ = 0;
    bool figures_ = false;
    bool uos_ = true;
    CodeSet codeset_ = CodeSet::Us;
};

} // namespace zeb
