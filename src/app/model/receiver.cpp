// The receive pipeline: samples in, reception state, AFC, scope, characters
// and waterfall rows out.
#include "app/model/receiver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>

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

const FastPalette& fast_palette() {
    static const FastPalette table; // immutable once built
    return table;
}

constexpr std::uint64_t QUIET_LIMIT = 22050; // 2 s of closed squelch ends a reception

} // namespace

namespace {

AnyDemodulator make_demodulator(Decoder decoder, const DemodSettings& s) {
    if (decoder == Decoder::Sensitive) return AnyDemodulator(std::in_place_type<SensitiveDemodulator>, s);
    return AnyDemodulator(std::in_place_type<Demodulator>, s);
}

} // namespace

Receiver::Receiver(const DemodSettings& s, CodeSet codeset, bool uos, Decoder decoder)
    : demod(make_demodulator(decoder, s)) {
    visit([&](auto& d) {
        d.codeset = codeset;
        d.uos = uos;
    });
    wf_image.fill(8, 10, 30, 255);
}

void Receiver::follow(const DemodSettings& wanted, CodeSet codeset, bool uos, Decoder decoder) {
    if (decoder != this->decoder()) {
        // Built aside first: should it fail, the running one stays.
        demod = make_demodulator(decoder, wanted);
    } else if (wanted != settings()) {
        // Against the settings as given, not the clamped tones in force: a
        // Mark out of the band is applied once, not every frame (each apply
        // clears the filters' history). A NaN never equals itself, so such a
        // setting is applied every time.
        visit([&](auto& d) { d.apply(wanted); });
    }
    visit([&](auto& d) {
        d.codeset = codeset;
        d.uos = uos;
    });
}

void Receiver::rest() {
    visit([](auto& d) {
        d.quality = 0;
        d.mark_out = d.space_out = 0;
    });
}

double Receiver::squelch_level() const {
    return visit([](const auto& d) { return d.squelch_level(); });
}
bool Receiver::squelch_open() const {
    return visit([](const auto& d) { return d.squelch_open(); });
}
double Receiver::disc() const {
    return visit([](const auto& d) { return d.disc; });
}
std::uint64_t Receiver::char_count() const {
    return visit([](const auto& d) { return d.char_count; });
}
std::uint64_t Receiver::frame_errors() const {
    return visit([](const auto& d) { return d.frame_errors; });
}
const DemodSettings& Receiver::settings() const {
    return visit([](const auto& d) -> const DemodSettings& { return d.settings(); });
}
double Receiver::clamped_mark() const {
    return visit([](const auto& d) { return d.clamped_mark(); });
}
double Receiver::clamped_shift() const {
    return visit([](const auto& d) { return d.clamped_shift(); });
}

void Receiver::squelch_step(bool open) {
    if (open) {
        if (!receiving && sink) sink->on_reception_start();
        receiving = true;
        quiet_samples = 0;
    } else {
        ++quiet_samples;
        if (quiet_samples > QUIET_LIMIT) receiving = false;
    }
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
    // The detector is chosen once per block; the sample loop is compiled for each.
    std::visit([&](auto& d) { run(d, block, tuning, options); }, demod);
    paint_rows(options.waterfall_gain);
}

template <class D>
void Receiver::run(D& d, std::span<const float> block, DemodSettings& tuning, const BlockOptions& options) {
    // The sensitive detector's level moves only with its quality, once per
    // block of its own: worked out again only when that has moved.
    double quality_seen = std::numeric_limits<double>::quiet_NaN();
    bool open = false;
    for (float s : block) {
        chars_.clear();
        d.process(static_cast<double>(s), chars_);
        // Against the threshold the demodulator last applied.
        if constexpr (std::is_same_v<D, SensitiveDemodulator>) {
            if (d.quality != quality_seen) {
                quality_seen = d.quality;
                open = d.squelch_level() >= d.settings().squelch;
            }
        } else {
            open = d.squelch_level() >= d.settings().squelch;
        }
        squelch_step(open);
        if (spectrum.push(s) && tuning.afc && options.afc_allowed) afc(tuning);

        const float mo = d.mark_out;
        const float so = d.space_out;
        scope_peak = std::max({scope_peak * 0.9995f, std::abs(mo), std::abs(so), 0.001f});
        scope.push_back({mo, so});

        if (sink)
            for (char32_t c : chars_) sink->on_char(c);
    }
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
