#pragma once
// What the decode-quality benchmarks share: the edit distance behind the
// character error rate, and one decoder on a recording as the main receiver
// runs it (half a second of silence first, AFC as the receive path steps it).
#include "dsp/demod_settings.h"
#include "spectrum/afc.h"
#include "spectrum/spectrum.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace zeb::test {

inline std::size_t edit_distance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> prev(b.size() + 1), cur(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t sub = prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            cur[j] = std::min({sub, prev[j] + 1, cur[j - 1] + 1});
        }
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

// The ASCII text decoded, bell and carriage return dropped.
template <class Detector>
std::string receive_alone(const std::vector<float>& samples, DemodSettings ds) {
    Detector det(ds);
    Spectrum spectrum;
    AfcState afc;
    std::vector<char32_t> out;
    for (unsigned i = 0; i < SAMPLE_RATE / 2; ++i) det.process(0.0, out);
    out.clear();
    for (float x : samples) {
        det.process(static_cast<double>(x), out);
        if (ds.afc && spectrum.push(x)) {
            spectrum.clear_rows();
            const double w = std::max(ds.afc_sweep, 5.0);
            const auto pair = spectrum.best_pair(ds.mark - w, ds.mark + w, ds.shift);
            const AfcStep step = afc_step(afc, pair, ds.mark, ds.shift, ds.afc_time);
            afc = step.state;
            if (step.mark) {
                ds.mark = *step.mark;
                det.apply(ds);
            }
        }
    }
    std::string text;
    for (char32_t c : out)
        if (c != 7 && c != 13 && c < 0x80) text += static_cast<char>(c);
    return text;
}

} // namespace zeb::test
