// AFC pulls a weak signal 15 Hz off onto the Mark, for either detector.
#include "dsp_helpers.h"

#include "dsp/demodulator.h"
#include "dsp/modulator.h"
#include "dsp/sensitive_demodulator.h"
#include "spectrum/afc.h"
#include "spectrum/spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace zeb {
namespace {

struct Result {
    double mark;
    std::u32string text;
};

// The receive path's AFC loop: spectrum rows, the AFC step, apply.
template <class D>
Result receive_with_afc(const std::vector<float>& samples) {
    DemodSettings s;
    s.squelch = 0;
    D d(s);
    Spectrum sp;
    AfcState st;
    std::vector<char32_t> out;
    for (float x : samples) {
        d.process(static_cast<double>(x), out);
        if (!sp.push(x)) continue;
        // The search reaches at least 5 Hz to each side even with a smaller sweep setting. It is
        // centred on the current s.mark, so the window moves with every correction.
        const double w = std::max(s.afc_sweep, 5.0);
        const AfcStep r = afc_step(st, sp.best_pair(s.mark - w, s.mark + w, s.shift), s.mark, s.shift, s.afc_time);
        st = r.state;
        if (r.mark) {
            // The new Mark has to be stored in s as well as applied: the next search starts from
            // it, and it is the value returned at the end.
            s.mark = *r.mark;
            d.apply(s);
        }
    }
    return {s.mark, {out.begin(), out.end()}};
}

TEST(AfcPull, WeakSignalFifteenHertzOffIsPulledIn) {
    // -6 dB in 2500 Hz, Mark at 2140 Hz against the receiver's 2125 Hz.
    std::string text;
    for (int i = 0; i < 12; ++i)
        text += "CQ TEST DE IZ0ABC 599 001 ";
    Modulator mod;
    mod.mark = 2140;
    mod.diddle = false;
    std::vector<double> clean;
    for (unsigned i = 0; i < 2 * SAMPLE_RATE; ++i)
        clean.push_back(mod.next());
    mod.start();
    mod.queue_text(text);
    while (!mod.bits.empty() || mod.level)
        clean.push_back(mod.next());
    const double amp = 0.1;
    // Sine power 0.005 at -6 dB, widened from 2500 Hz to the full band, gives a sigma of about
    // 0.21, twice the signal's amplitude.
    const double sigma = std::sqrt(amp * amp / 2 / std::pow(10.0, -0.6) / (2500.0 / (SAMPLE_RATE / 2.0)));
    std::mt19937_64 rng(15);
    std::normal_distribution<double> g(0.0, sigma);
    std::vector<float> sig;
    for (double x : clean)
        sig.push_back(static_cast<float>(amp * x + g(rng)));

    const std::u32string want(text.begin(), text.end());
    // Both detectors receive the same noisy samples, so their results can be compared directly.
    const Result standard = receive_with_afc<Demodulator>(sig);
    const Result sensitive = receive_with_afc<SensitiveDemodulator>(sig);
    for (const Result* r : {&standard, &sensitive}) {
        EXPECT_NEAR(r->mark, 2140, 2.0);
        const double cer = static_cast<double>(test::edit_distance(want, r->text)) / static_cast<double>(want.size());
        // The text has 312 characters, so the standard detector may make 46 errors and the
        // sensitive one 15. The pointer comparison tells which result is being checked.
        EXPECT_LT(cer, r == &standard ? 0.15 : 0.05) << (r == &standard ? "standard" : "sensitive");
    }
}

} // namespace
} // namespace zeb
