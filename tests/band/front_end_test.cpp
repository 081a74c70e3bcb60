/*
 * Pure tones and synthetic stations check the stages between the input and a channel's
 * demodulator: the front end that moves a Mark and Space pair to a fixed centre, and the search
 * that finds such pairs in a spectrum. Samples are first appended to a SampleHistory, then the
 * front end is run until it returns 0. As the history holds only recent samples, the output has to
 * be drained after each append.
 */
#include "band/front_end.h"
#include "band/pair_finder.h"
#include "support/band_signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace zeb {
namespace {

std::vector<float> tone(double hz, std::size_t n, double amp = 0.5) {
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<float>(amp * std::sin(2 * std::numbers::pi * hz * static_cast<double>(i) / SAMPLE_RATE));
    return s;
}

// Power of the front end's output at `hz` after the filters have settled.
double power_at(const std::vector<float>& y, double hz) {
    // Correlating with both cosine and sine makes the result independent of phase. A sine of
    // amplitude A gives (A/2)², so 0.5 gives 0.0625, the reference the tests divide by.
    double re = 0, im = 0;
    const std::size_t from = y.size() / 2;
    for (std::size_t i = from; i < y.size(); ++i) {
        const double a = 2 * std::numbers::pi * hz * static_cast<double>(i) / SAMPLE_RATE;
        re += y[i] * std::cos(a);
        im += y[i] * std::sin(a);
    }
    const double n = static_cast<double>(y.size() - from);
    return (re * re + im * im) / (n * n);
}

std::vector<float> through(double centre, const std::vector<float>& s) {
    SampleHistory h(4096);
    ChannelFrontEnd fe(front_end_shape(170, 45.45), centre, h, 0);
    std::vector<float> y;
    std::vector<float> buf(1000);
    for (std::size_t i = 0; i < s.size(); i += 1000) {
        h.append(std::span<const float>(s.data() + i, std::min<std::size_t>(1000, s.size() - i)));
        // One run fills at most the buffer, so it is repeated until nothing comes out, and only
        // the n samples just written are kept.
        for (std::size_t n; (n = fe.run(h, buf)) > 0;) y.insert(y.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return y;
}

TEST(FrontEnd, ThePairComesOutAtTheFixedCentreAndTheNeighboursDoNot) {
    const double c = ChannelFrontEnd::VIRTUAL_CENTRE;
    const std::size_t n = 4 * SAMPLE_RATE;
    // Mark 1000, Space 1170: centre 1085.
    const double mark = power_at(through(1085, tone(1000, n)), c - 85);
    const double space = power_at(through(1085, tone(1170, n)), c + 85);
    // Amplitude 0.5 in, 0.5 out, but for the interpolation's droop.
    EXPECT_NEAR(10 * std::log10(mark / 0.0625), 0, 1);
    EXPECT_NEAR(10 * std::log10(space / 0.0625), 0, 1);
    // A neighbour's Mark 220 Hz above (50 Hz past the Space), and one 300 Hz below.
    for (double hz : {1220.0, 700.0}) {
        const std::vector<float> y = through(1085, tone(hz, n));
        double total = 0;
        // Sums the power at all frequencies, so a neighbour is caught wherever the shift has moved
        // it. A sine of amplitude 0.5 has a mean square of 0.125, and -40 dB leaves a
        // ten-thousandth of that.
        for (std::size_t i = y.size() / 2; i < y.size(); ++i) total += static_cast<double>(y[i]) * y[i];
        EXPECT_LT(10 * std::log10(total / static_cast<double>(y.size() / 2) / 0.125), -40) << hz;
    }
}

TEST(FrontEnd, RetuningFollowsTheSignal) {
    const std::vector<float> s = tone(1010, 4 * SAMPLE_RATE);
    SampleHistory h(4096);
    ChannelFrontEnd fe(front_end_shape(170, 45.45), 1085, h, 0);
    // 1010 - 1095 = -85, so the tone lands where a Mark belongs. Had the centre stayed at 1085, it
    // would come out 10 Hz higher and the narrow measurement below would find almost nothing.
    fe.retune(1095);
    std::vector<float> y, buf(1024);
    for (std::size_t i = 0; i < s.size(); i += 1024) {
        h.append(std::span<const float>(s.data() + i, std::min<std::size_t>(1024, s.size() - i)));
        for (std::size_t n; (n = fe.run(h, buf)) > 0;) y.insert(y.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
    }
    EXPECT_NEAR(10 * std::log10(power_at(y, ChannelFrontEnd::VIRTUAL_CENTRE - 85) / 0.0625), 0, 1);
}

TEST(SampleHistory, KeepsTheLastSamplesContiguous) {
    SampleHistory h(100);
    std::vector<float> s(50000);
    // Each sample holds its own index, which a float represents exactly at this size, so a
    // misplaced sample shows at once.
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(i);
    for (std::size_t i = 0; i < s.size(); i += 777)
        h.append(std::span<const float>(s.data() + i, std::min<std::size_t>(777, s.size() - i)));
    EXPECT_EQ(h.end(), 50000u);
    // The history may keep more than the 100 samples asked for, but not fewer: 50000 - 100 =
    // 49900.
    EXPECT_LE(h.begin(), 49900u);
    for (std::uint64_t i = h.begin(); i < h.end(); ++i) ASSERT_EQ(*h.at(i), static_cast<float>(i));
}

TEST(PairFinder, FindsEveryPairAndNotTheCrossPairOfTwoStations) {
    // Two stations 340 Hz apart: the first's Space and the second's Mark are
    // 170 Hz apart as well.
    const std::vector<test::Station> two = {{800, 0, 10, "CQ CQ DE IK2ABC IK2ABC PSE K"},
                                            {1140, 0, 10, "QRZ DE OK1RR OK1RR 599 001 K"}};
    const std::vector<float> s = test::band_samples(two, 4, 9);
    Spectrum sp;
    for (float x : s) sp.push(x);
    const std::vector<PairPeak> p = find_pairs(sp, 200, 2530, 170);
    // The first Space is at 970 Hz, so a search by spacing alone would add a third pair, 970 and
    // 1140.
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NEAR(p[0].mark, 800, 3);
    EXPECT_NEAR(p[1].mark, 1140, 3);
    EXPECT_NEAR(pair_snr_db(sp, p[0].mark, 170), 10, 2);
}

} // namespace
} // namespace zeb
