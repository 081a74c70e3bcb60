// The receive pipeline: samples in, reception state, AFC, scope, text and
// waterfall rows out.
#include "app/rtty_app.h"
#include "app/text_words.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace zeb {

namespace {

bool equal_ascii_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Moves `value` to the newest place of a bounded most-recent list.
void remember(std::vector<std::string>& list, const std::string& value, std::size_t max) {
    std::erase(list, value);
    list.push_back(value);
    if (list.size() > max) list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - max));
}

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

void RttyApp::process_block(std::span<const float> block) {
    // 1. The recording gets exactly what the receiver is given.
    if (recorder) {
        recorder->write(block);
        if (recorder->full()) finish_recording_at_limit();
    }

    const bool afc_allowed = !transmitting || loop_test;
    char utf8[4];

    for (float s : block) {
        rx_chars.clear();
        demod.process(static_cast<double>(s), rx_chars);

        // Squelch against the threshold the demodulator last applied.
        if (demod.squelch_level() >= demod.settings.squelch) {
            if (!receiving && settings.timestamps) {
                std::string stamp = "[";
                stamp += format_utc(platform.clock->utc_now(), "%H:%M");
                stamp += "Z] ";
                if (!lines.empty() && !lines.back().empty()) new_line(lines);
                push_text(lines, Kind::Info, stamp);
            }
            receiving = true;
            quiet_samples = 0;
        } else {
            ++quiet_samples;
            if (quiet_samples > QUIET_LIMIT) receiving = false;
        }

        if (spectrum.push(s) && settings.demod.afc && afc_allowed) {
            auto& d = settings.demod;
            const double w = std::max(d.afc_sweep, 5.0);
            const double m = d.mark;
            const double sh = d.shift;
            // Steps only for a pair that a signal explains, not noise.
            const AfcStep step = afc_step(afc_state, spectrum.best_pair(m - w, m + w, sh), m, sh, d.afc_time);
            afc_state = step.state;
            if (step.mark) d.mark = *step.mark;
        }

        const float mo = demod.mark_out;
        const float so = demod.space_out;
        scope_peak = std::max({scope_peak * 0.9995f, std::abs(mo), std::abs(so), 0.001f});
        scope.push_back({mo, so});

        for (char32_t c : rx_chars) {
            if (on_rx_char) on_rx_char(c);
            if (c == 7 || c == 13) continue;
            if (c == 10) {
                end_word();
                if (settings.autosave_text && writes_files()) autosave_line();
                new_line(lines);
            } else if (c == U' ') {
                end_word();
                push_text(lines, Kind::Rx, " ");
            } else {
                std::size_t n = 0;
                if (c < 0x80) {
                    utf8[n++] = static_cast<char>(c);
                    word.push_back(utf8[0]);
                    push_text(lines, Kind::Rx, std::string_view(utf8, n));
                } else {
                    std::string t;
                    append_utf8(t, c);
                    word += t;
                    push_text(lines, Kind::Rx, t);
                }
            }
        }
    }

    // 3. Waterfall: each new row, oldest first, scrolls the image down by one.
    const std::size_t rows = spectrum.row_count();
    if (rows > 0) {
        const float floor = spectrum.floor_db - 6.0f + settings.waterfall_gain;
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
}

void RttyApp::end_word() {
    const std::string taken = std::exchange(word, std::string());
    const std::string w(trim_word(taken));
    const bool autofill = settings.contest_mode && settings.contest_autofill && !transmitting;

    if (is_callsign(w) && !equal_ascii_nocase(w, trim_spaces(settings.my_call))) {
        if (autofill && trim_spaces(qso.call).empty() && w != last_logged_call) qso.call = w;
        remember(calls, w, 10);
        return;
    }
    if (!settings.contest_mode) return;

    std::size_t start = 0;
    while (true) {
        const std::size_t dash = w.find('-', start);
        const std::string_view piece =
            std::string_view(w).substr(start, dash == std::string::npos ? std::string::npos : dash - start);
        if (auto s = as_serial(piece)) {
            if (autofill && !trim_spaces(qso.call).empty() && trim_spaces(qso.srx).empty()) qso.srx = *s;
            remember(numbers, *s, 8);
        }
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
}

void RttyApp::autosave_line() {
    if (!writes_files()) return;
    // Any failure (folder, open, write) is dropped: reception goes on.
    try {
        const std::string name = "ricevuto-" + format_utc(platform.clock->utc_now(), "%Y%m%d") + ".txt";
        const std::filesystem::path path = data_dir() / name;
        std::FILE* f = std::fopen(path.c_str(), "ab");
        if (!f) return;
        std::string text = lines.empty() ? std::string() : lines.back().text();
        text.push_back('\n');
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    } catch (...) {
    }
}

} // namespace zeb
