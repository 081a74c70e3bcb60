#include "app/app_env.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace zeb {
namespace {

using test::make_app;

class Tuning : public ::testing::Test {
protected:
    test::TempHome home;
    test::FakePlatform fakes;
    std::unique_ptr<RttyApp> app = make_app(fakes.platform());
    DemodSettings& d = app->settings.demod;
};

TEST_F(Tuning, PointerPutsMarkOrSpaceUnderIt) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double freq;
        bool secondary;
        double shift;
        double mark_before;
        double mark_after;
    } cases[] = {
        {1500, false, 170, 2125, 1500},   {1500, true, 170, 2125, 1330}, // Space on the pointer
        {0, false, 170, 2125, 200},       {3000, false, 170, 2125, 2530},
        {3000, true, 170, 2125, 2530},    {250, true, 170, 2125, 200},
        {1499.5, false, 170, 2125, 1500}, {1500.5, false, 170, 2125, 1501}, // halves away from zero
        {1234.4, false, 850, 2125, 1234}, {2000, false, 850, 1000, 1850},
        {nan, false, 170, 2125, 2125}, // no pointer position: nothing
        // A shift above 2500 (only a hand-edited file) leaves no valid Mark: keep it.
        {1500, false, 2600, 2125, 2125},  {1500, true, 5000, 777, 777},
        {1500, false, 2500, 2125, 200}, // exactly no room but one value
        {1500, false, nan, 2125, 2125},
    };
    for (const Case& c : cases) {
        d.shift = c.shift;
        d.mark = c.mark_before;
        tune_pointer(app->settings.demod, c.freq, c.secondary);
        EXPECT_EQ(d.mark, c.mark_after) << c.freq << " " << c.secondary << " " << c.shift;
        if (!std::isnan(c.shift)) {
            EXPECT_EQ(d.shift, c.shift) << "pointing never changes the shift";
        }
    }
}

// A flat noise floor of 1 with plateaus for the tones, straight into the
// smoothed spectrum that best_pair reads: exact and independent of FFT leakage.
void plateau(Spectrum& s, double f, float level) {
    const auto k = static_cast<long>(std::lround(f / BIN_HZ));
    for (long i = k - 2; i <= k + 2; ++i)
        if (i >= 0 && i < static_cast<long>(BINS)) s.power[static_cast<std::size_t>(i)] = level;
}

TEST_F(Tuning, SearchPrefers170UnlessClearlyBeaten) {
    struct Case {
        float a170; // level of the 170 Hz pair (0: absent)
        float a200; // level of the 200 Hz pair
        double shift;
        double mark_near;
    } cases[] = {
        {100, 100, 170, 600},  // equal: the boost decides
        {100, 114, 170, 600},  // 200 pair 14 % stronger: still 170
        {100, 116, 200, 1900}, // more than 1.15 times: 200 wins
        {0, 50, 200, 1900},
        {100, 0, 170, 600},
    };
    for (const Case& c : cases) {
        app->receiver.spectrum.power.fill(1.0f);
        if (c.a170 > 0) plateau(app->receiver.spectrum, 600, c.a170), plateau(app->receiver.spectrum, 770, c.a170);
        if (c.a200 > 0) plateau(app->receiver.spectrum, 1900, c.a200), plateau(app->receiver.spectrum, 2100, c.a200);
        d.mark = 2125;
        d.shift = 850;
        find_signal(app->receiver, app->settings.demod, app->messages);
        EXPECT_EQ(d.shift, c.shift) << c.a170 << " vs " << c.a200;
        EXPECT_NEAR(d.mark, c.mark_near, 20) << c.a170 << " vs " << c.a200;
        EXPECT_EQ(d.mark, std::round(d.mark));
        EXPECT_EQ(app->messages.latest(), "Segnale trovato: Mark " + std::to_string(static_cast<int>(d.mark)) + " Hz, shift " +
                                   std::to_string(static_cast<int>(c.shift)) + " Hz");
    }
}

TEST_F(Tuning, SearchNeedsAPairClearOfTheNoise) {
    // Score of a pair on the floor of 1 is 2.5 x its level; the bar is 20.
    struct Case {
        float level;
        bool found;
    } cases[] = {{1.7f, false}, {4.0f, false}, {7.9f, false}, {8.1f, true}, {30.0f, true}};
    for (const Case& c : cases) {
        app->receiver.spectrum.power.fill(1.0f);
        plateau(app->receiver.spectrum, 1000, c.level);
        plateau(app->receiver.spectrum, 1425, c.level);
        d.mark = 2125;
        d.shift = 170;
        app->messages.clear_all();
        find_signal(app->receiver, app->settings.demod, app->messages);
        if (c.found) {
            EXPECT_EQ(d.shift, 425) << c.level;
            EXPECT_NEAR(d.mark, 1000, 20) << c.level;
        } else {
            EXPECT_EQ(app->messages.latest(), "Nessun segnale RTTY chiaro trovato") << c.level;
            EXPECT_EQ(d.mark, 2125);
            EXPECT_EQ(d.shift, 170);
        }
    }
}

// Real tones through the analyser: each standard shift is recognised.
TEST_F(Tuning, SearchFindsTonePairsInAudio) {
    struct Case {
        double mark, shift;
    } cases[] = {{1200, 170}, {1000, 200}, {1500, 425}, {800, 850}, {2295, 170}};
    std::mt19937 rng(7);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    for (const Case& c : cases) {
        app.reset(); // the data folder's lock goes with it
        app = make_app(fakes.platform());
        std::uint64_t n = 0;
        for (int row = 0; row < 30; ++row)
            for (int i = 0; i < 512; ++i, ++n) {
                const double t = static_cast<double>(n) / 11025.0;
                const double x = 0.2 * std::sin(2 * std::numbers::pi * c.mark * t) + 0.2 * std::sin(2 * std::numbers::pi * (c.mark + c.shift) * t);
                app->receiver.spectrum.push(static_cast<float>(x) + noise(rng));
            }
        find_signal(app->receiver, app->settings.demod, app->messages);
        EXPECT_EQ(app->settings.demod.shift, c.shift) << c.mark;
        EXPECT_NEAR(app->settings.demod.mark, c.mark, 6) << c.mark;
        EXPECT_EQ(app->messages.latest().rfind("Segnale trovato: Mark ", 0), 0u) << app->messages.latest();
    }
}

TEST_F(Tuning, NoSignalLeavesTheTuningAlone) {
    std::mt19937 rng(12345);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    struct Case {
        const char* name;
        bool noisy;
    } cases[] = {{"silence", false}, {"white noise", true}};
    for (const Case& c : cases) {
        app.reset(); // the data folder's lock goes with it
        app = make_app(fakes.platform());
        app->settings.demod.mark = 1777;
        app->settings.demod.shift = 425;
        for (int i = 0; i < 512 * 40; ++i) app->receiver.spectrum.push(c.noisy ? noise(rng) : 0.0f);
        find_signal(app->receiver, app->settings.demod, app->messages);
        EXPECT_EQ(app->messages.latest(), "Nessun segnale RTTY chiaro trovato") << c.name;
        EXPECT_EQ(app->settings.demod.mark, 1777) << c.name;
        EXPECT_EQ(app->settings.demod.shift, 425) << c.name;
    }
}

} // namespace
} // namespace zeb
