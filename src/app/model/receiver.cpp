// The receive pipeline: samples in, reception state, AFC, scope, characters
// and waterfall rows out.
#include "app/model/receiver.h"

#include "dsp/demodulator.h"
#include "dsp/sensitive_demodulator.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace zeb {

namespace {

// palette() for a whole row is a noticeable part of the receive cost. Each
// colour channel is monotone in x between two stops, so a cell of x values
// whose two ends give the same colour, with no stop inside, has that colour
// throughout: such cells are answered from a table, the rest by palette().
// x * 16384 is exact in float, so x lies in cell floor(x * 16384) exactly.
class FastPalette {
public:
    FastPalette() {
        static constexpr float stops[] = {0.0f, 0.25f, 0.45f, 0.65f, 0.85f, 1.0f};
        for (std::size_t i = 0; i < CELLS; ++i) {
            const float lo = static_cast<float>(i) / CELLS;
            const float hi = static_cast<float>(i + 1) / CELLS;
            bool stop_inside = false;
            for (float st : stops) stop_inside = stop_inside || (st >= lo && st <= hi);
            const Rgba a = palette(lo);
            cells_[i] = (!stop_inside && a == palette(hi)) ? a : Rgba{0, 0, 0, 0}; // alpha 0: ask palette()
        }
        below_ = palette(0.0f); // palette() clamps x to 0 ... 1
        above_ = palette(1.0f);
    }
    Rgba operator()(float x) const {
        if (x <= 0.0f) return below_;
        if (x >= 1.0f) return above_;
        if (x > 0.0f) { // not NaN
            const Rgba c = cells_[static_cast<std::size_t>(x * static_cast<float>(CELLS))];
            if (c.a != 0) return c;
        }
        return palette(x);
    }

private:
    static constexpr std::size_t CELLS = 16384;
    std::array<Rgba, CELLS> cells_{};
    Rgba below_{}, above_{};
};

// 0.9995 to the power of k.
const std::array<float, DetectorBlock::MAX + 1>& decay_table() {
    static const auto table = [] {
        std::array<float, DetectorBlock::MAX + 1> t{};
        for (std::size_t k = 0; k < t.size(); ++k) t[k] = static_cast<float>(std::pow(0.9995, static_cast<double>(k)));
        return t;
    }();
    return table;
}

const FastPalette& fast_palette() {
    static const FastPalette table; // immutable once built
    return table;
}

constexpr std::uint64_t QUIET_LIMIT = 22050; // 2 s of closed squelch ends a reception

} // namespace

namespace {

std::unique_ptr<Detector> make_detector(Decoder decoder, const DemodSettings& s) {
    if (decoder == Decoder::Sensitive) return std::make_unique<SensitiveDemodulator>(s);
    return std::make_unique<Demodulator>(s);
}

} // namespace

Receiver::Receiver(const DemodSettings& s, CodeSet codeset, bool uos, Decoder decoder)
    : detector_(make_detector(decoder, s)), decoder_(decoder) {
    detector_->set_code(codeset, uos);
    out_.chars.reserve(64);
    wf_image.fill(8, 10, 30, 255);
}

void Receiver::follow(const DemodSettings& wanted, CodeSet codeset, bool uos, Decoder decoder) {
    if (decoder != decoder_) {
        // Built aside first: should it fail, the running one stays.
        detector_ = make_detector(decoder, wanted);
        decoder_ = decoder;
    } else if (wanted != detector_->settings()) {
        // Against the settings as given, not the clamped tones in force: a
        // Mark out of the band is applied once, not every frame (each apply
        // clears the filters' history). A NaN never equals itself, so such a
        // setting is applied every time.
        detector_->apply(wanted);
    }
    detector_->set_code(codeset, uos);
}

// The reception state over the block's samples, sample by sample, each
// sample's characters after its state. Kept in locals between the calls out.
void Receiver::squelch_and_chars(std::size_t n) {
    bool rx = receiving;
    std::uint64_t quiet = quiet_samples;
    std::size_t next_char = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (out_.open[i]) {
            if (!rx && sink) [[unlikely]] {
                quiet_samples = quiet;
                sink->on_reception_start();
            }
            rx = true;
            quiet = 0;
        } else if (++quiet > QUIET_LIMIT) {
            rx = false;
        }
        if (next_char < out_.chars.size() && out_.chars[next_char].at == i) [[unlikely]] {
            receiving = rx;
            quiet_samples = quiet;
            for (; next_char < out_.chars.size() && out_.chars[next_char].at == i; ++next_char)
                if (sink) sink->on_char(out_.chars[next_char].c, out_.chars[next_char].confidence);
        }
    }
    receiving = rx;
    quiet_samples = quiet;
}

void Receiver::afc(DemodSettings& d) {
    const double w = std::max(d.afc_sweep, 5.0);
    // Steps only for a pair that a signal explains, not noise.
    const AfcStep step = afc_step(afc_state, spectrum.best_pair(d.mark - w, d.mark + w, d.shift), d.mark, d.shift,
                                  d.afc_time);
    afc_state = step.state;
    if (step.mark) d.mark = *step.mark;
}

void Receiver::process_block(std::span<const float> block, DemodSettings& tuning, const BlockOptions& options) {
    for (std::size_t i = 0; i < block.size(); i += DetectorBlock::MAX)
        run(block.subspan(i, std::min(DetectorBlock::MAX, block.size() - i)), tuning, options);
    paint_rows(options.waterfall_gain);
}

// The decoder takes the whole block at once; the rest of the path then
// follows it sample by sample. Nothing the decoder does depends on the rest
// within a block (the AFC's retuning reaches it through follow()).
void Receiver::run(std::span<const float> block, DemodSettings& tuning, const BlockOptions& options) {
    const std::size_t n = block.size();
    // Nearly every block is within bounds: a block is copied only when it is not.
    bool within = true;
    for (std::size_t i = 0; i < n; ++i)
        within &= std::abs(block[i]) <= static_cast<float>(SAMPLE_LIMIT); // false for NaN
    std::span<const float> in = block;
    if (!within) [[unlikely]] {
        for (std::size_t i = 0; i < n; ++i)
            bounded_[i] = static_cast<float>(bound_sample(static_cast<double>(block[i])));
        in = std::span<const float>(bounded_.data(), n);
    }
    detector_->process_block(in, out_);
    squelch_and_chars(n);
    // One AFC step after each new spectrum row.
    for (std::size_t i = 0; i < n;) {
        bool row = false;
        i += spectrum.push_some(in.subspan(i), row);
        if (row && tuning.afc && options.afc_allowed) afc(tuning);
    }
    scope_step(n);
}

// The scope's pairs and its peak, which decays by 0.9995 a sample: over a
// block, the peak at its end is the largest of the old peak and each
// sample's outputs, each decayed by the samples since, which needs no
// sample-to-sample chain.
void Receiver::scope_step(std::size_t n) {
    const std::array<float, DetectorBlock::MAX + 1>& decay = decay_table();
    const float* mo = out_.mark_out.data();
    const float* so = out_.space_out.data();
    std::array<float, 4> lanes{0.001f, 0.001f, 0.001f, 0.001f};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (std::size_t k = 0; k < 4; ++k)
            lanes[k] = std::max(lanes[k], std::max(std::abs(mo[i + k]), std::abs(so[i + k])) * decay[n - 1 - i - k]);
    for (; i < n; ++i) lanes[0] = std::max(lanes[0], std::max(std::abs(mo[i]), std::abs(so[i])) * decay[n - 1 - i]);
    scope_peak = std::max({scope_peak * decay[n], lanes[0], lanes[1], lanes[2], lanes[3]});
    // Pairs that the ring would push out again within the block are not put in.
    for (std::size_t j = n > SCOPE_LEN ? n - SCOPE_LEN : 0; j < n; ++j) scope.push_back({mo[j], so[j]});
}

// Each new spectrum row, oldest first, scrolls the image down by one.
void Receiver::paint_rows(float gain) {
    const std::size_t rows = spectrum.row_count();
    if (rows == 0) return;
    const float floor = spectrum.floor_db - 6.0f + gain;
    const FastPalette& pal = fast_palette();
    // Rows that would scroll out again within this block are not painted.
    const std::size_t first = rows > static_cast<std::size_t>(WF_HEIGHT) ? rows - WF_HEIGHT : 0;
    for (std::size_t j = 0; j < rows; ++j) {
        std::uint8_t* px = wf_image.scroll();
        if (j < first) continue;
        const SpectrumRow& row = spectrum.row(j);
        const std::size_t n = std::min<std::size_t>(WF_WIDTH, row.size());
        for (std::size_t i = 0; i < n; ++i) {
            const Rgba c = pal((row[i] - floor) / 45.0f);
            px[4 * i] = c.r;
            px[4 * i + 1] = c.g;
            px[4 * i + 2] = c.b;
            px[4 * i + 3] = c.a;
        }
    }
    spectrum.clear_rows();
}

} // namespace zeb
