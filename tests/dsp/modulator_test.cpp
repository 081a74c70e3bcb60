// Line elements, bit timing, tones and idle behaviour of the AFSK modulator.
#include "dsp/modulator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace zeb {
namespace {

constexpr double TWO_PI = 2 * std::numbers::pi;

// Reads by index instead of popping, so the modulator's queue is left as it was.
std::vector<Element> queued(const Modulator& m) {
    std::vector<Element> v;
    for (std::size_t i = 0; i < m.bits.size(); ++i)
        v.push_back(m.bits[i]);
    return v;
}

void expect_elements(const std::vector<Element>& got, const std::vector<Element>& want) {
    // A failed ASSERT leaves only this helper, which is enough to keep the loop below from
    // indexing past the shorter list. The calling test carries on.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].level, want[i].level) << "element " << i;
        EXPECT_EQ(got[i].length, want[i].length) << "element " << i;
    }
}

// Lengths in samples of the elements that end within `samples` calls.
std::vector<std::size_t> element_lengths(Modulator& m, std::size_t samples) {
    std::vector<std::size_t> lengths;
    std::size_t run = 0;
    for (std::size_t i = 0; i < samples; ++i) {
        m.next();
        ++run;
        // The modulator clears level within the call that produces an element's last sample, so
        // that sample still belongs to the run being closed.
        if (!m.level) {
            lengths.push_back(run);
            run = 0;
        }
    }
    return lengths;
}

// The tone of each sample, from the phase step the sample took.
std::vector<double> tones(Modulator& m, std::size_t samples) {
    std::vector<double> f;
    double prev = m.phase;
    for (std::size_t i = 0; i < samples; ++i) {
        m.next();
        double step = m.phase - prev;
        // The phase wraps at a full turn, which makes the difference negative. One correction is
        // enough, since even 2295 Hz advances only about 1.31 radians per sample.
        if (step < 0) step += TWO_PI;
        f.push_back(step * SAMPLE_RATE / TWO_PI);
        prev = m.phase;
    }
    return f;
}

TEST(Modulator, QueueTextSendsLeastSignificantBitFirst) {
    Modulator m;
    m.stop_bits = 2;
    // E is code 1, so only the first of the five data elements is Mark. They sit between a Space
    // start element and the stop element.
    m.queue_text("E");
    m.stop_bits = 1; // the stop length was fixed when the text was queued
    expect_elements(
        queued(m),
        {{false, 1}, {true, 1}, {false, 1}, {false, 1}, {false, 1}, {false, 1}, {true, 2}});
}

TEST(Modulator, QueueTextShiftsAndDropsLikeTheEncoder) {
    Modulator m;
    // The literal is split because a hex escape takes every hex digit that follows: "\xFFA" would
    // be read as one escape and the A would be lost.
    m.queue_text("1\xFF"
                 "A"); // FIGS 1, LTRS A; the invalid byte is dropped
    ASSERT_EQ(m.bits.size(), 4u * 7u);
    const unsigned want[] = {FIGS, 23, LTRS, 3};
    for (std::size_t c = 0; c < 4; ++c) {
        unsigned code = 0;
        // Each character takes seven elements: start, five data, stop. For the A, code 3, the
        // elements at 22 and 23 are Mark and set bits 0 and 1.
        for (unsigned b = 0; b < 5; ++b)
            if (m.bits[c * 7 + 1 + b].level) code |= 1u << b;
        EXPECT_EQ(code, want[c]) << "character " << c;
        EXPECT_FALSE(m.bits[c * 7].level);
        EXPECT_TRUE(m.bits[c * 7 + 6].level);
    }
}

TEST(Modulator, StartQueuesTwoLtrsInLetters) {
    Modulator m;
    // Set beforehand so the test can see start clear it. The two LTRS put the receiver in letters,
    // and the encoder has to agree with that.
    m.encoder.figures = true;
    m.start();
    EXPECT_FALSE(m.encoder.figures);
    std::vector<Element> one{{false, 1}, {true, 1}, {true, 1},  {true, 1},
                             {true, 1},  {true, 1}, {true, 1.5}};
    // The second copy comes from a separate vector because insert may not take a range from the
    // vector it is growing.
    std::vector<Element> two = one;
    two.insert(two.end(), one.begin(), one.end());
    expect_elements(queued(m), two);
}

// A run of N one-bit elements from a fresh start lasts N bit periods rounded
// up to the next whole sample: the fractional part is carried, never lost.
TEST(Modulator, BitTimingCarriesTheFraction) {
    for (double baud : {45.45, 50.0, 75.0, 100.0}) {
        Modulator m;
        m.baud = baud;
        m.diddle = false;
        const std::size_t n_bits = 100;
        // Pushed straight into the queue, without start or stop elements, so each element is
        // exactly one bit long.
        for (std::size_t i = 0; i < n_bits; ++i)
            m.bits.push_back({i % 2 == 0, 1});
        const double per_bit = SAMPLE_RATE / baud;
        // The cast drops the fraction and the last element ends on the rounded-up sample, so spare
        // calls are needed. At 45.45 baud 100 bits take 24257.43 samples and end on call 24258.
        // Idle elements may follow, hence at least n_bits below.
        const auto lengths = element_lengths(m, static_cast<std::size_t>(per_bit * n_bits) + 2);
        ASSERT_GE(lengths.size(), n_bits) << baud;
        std::size_t total = 0;
        for (std::size_t k = 0; k < n_bits; ++k) {
            total += lengths[k];
            const double exact = per_bit * static_cast<double>(k + 1);
            // Compares running totals, not single lengths, so an error that builds up shows. At 50
            // baud a bit is 220.5 samples and the totals go 221, 441, 662. The 1e-9 stops a
            // product that lands a hair above a whole number from being rounded up by one.
            EXPECT_EQ(static_cast<double>(total), std::ceil(exact - 1e-9))
                << "baud " << baud << " after " << k + 1 << " elements";
        }
    }
    Modulator m;
    m.diddle = false;
    // Steady Mark is also sent as one-bit elements. A bit is 242.574 samples, so they end at 243,
    // 486 and 728, which gives the lengths 243, 243 and 242.
    const auto lengths = element_lengths(m, 800);
    ASSERT_GE(lengths.size(), 3u);
    EXPECT_EQ(lengths[0], 243u);
    EXPECT_EQ(lengths[1], 243u);
    EXPECT_EQ(lengths[2], 242u);
}

TEST(Modulator, StopElementAndCharacterDuration) {
    Modulator m; // diddle: LTRS characters with 1.5-bit stop elements, 45.45 baud
    const std::size_t chars = 200;
    std::size_t stop_total = 0, stops = 0, samples = 0, run = 0, element = 0;
    while (stops < chars) {
        m.next();
        ++samples;
        ++run;
        if (!m.level) {
            // Holds because a fresh modulator starts on a character boundary, so every seventh
            // element is a stop element.
            if (element % 7 == 6) {
                stop_total += run;
                ++stops;
            }
            ++element;
            run = 0;
        }
    }
    const double per_bit = SAMPLE_RATE / 45.45;
    // Single stop elements are 363 or 364 samples long. Only their average can show the 363.86
    // that 1.5 bits really take.
    EXPECT_NEAR(static_cast<double>(stop_total) / chars, 1.5 * per_bit, 0.01);
    EXPECT_NEAR(static_cast<double>(samples), chars * 7.5 * per_bit, 1.0);
    EXPECT_NEAR(7.5 * per_bit / SAMPLE_RATE, 0.165, 0.0005);
}

TEST(Modulator, FirstSamplesFollowThePolarity) {
    for (bool reverse : {false, true}) {
        Modulator m;
        m.reverse = reverse;
        m.start();
        const double space = reverse ? 2125 : 2295;
        const double mark = reverse ? 2295 : 2125;
        // Stops short of the second character: one takes 7.5 bits, about 1819 samples, and this
        // reads 1701. The only Space in that stretch is the start element, samples 0 to 242, as
        // all data bits of LTRS are Mark.
        const auto f = tones(m, 7 * 243);
        EXPECT_NEAR(f[0], space, 1e-6) << "reverse " << reverse;
        EXPECT_NEAR(f[242], space, 1e-6);
        for (std::size_t i = 243; i < f.size(); ++i)
            ASSERT_NEAR(f[i], mark, 1e-6) << "sample " << i << " reverse " << reverse;
    }
}

TEST(Modulator, PhaseIsContinuousAndBounded) {
    Modulator m;
    m.baud = 75;
    m.start();
    m.queue_text("RYRY 73 DE IZ0ABC?\n");
    const double max_step = TWO_PI * 2295 / SAMPLE_RATE;
    double prev = 0;
    for (int i = 0; i < 40000; ++i) {
        const double x = m.next();
        ASSERT_GE(m.phase, 0.0);
        ASSERT_LE(m.phase, TWO_PI);
        // The output is the sine of the phase after the step, so the tones helper, which reads the
        // phase after each call, measures what is really sent.
        ASSERT_NEAR(x, std::sin(m.phase), 1e-12);
        // |sin a - sin b| <= |a - b|: a jump in phase would show as a larger step.
        ASSERT_LE(std::abs(x - prev), max_step + 1e-9) << "sample " << i;
        prev = x;
    }
}

TEST(Modulator, IdleIsDiddleOrSteadyMark) {
    const double per_bit = SAMPLE_RATE / 45.45;
    {
        Modulator m; // diddle on, nothing queued
        const std::size_t cap = m.bits.capacity();
        const auto f = tones(m, static_cast<std::size_t>(20 * 7.5 * per_bit));
        std::vector<std::size_t> starts;
        for (std::size_t i = 0; i < f.size(); ++i) {
            const bool space = std::abs(f[i] - 2295) < 1e-6;
            ASSERT_TRUE(space || std::abs(f[i] - 2125) < 1e-6) << "sample " << i;
            // In an LTRS character only the start element is Space, so each change into Space
            // marks a new character.
            if (space && (i == 0 || std::abs(f[i - 1] - 2295) >= 1e-6)) starts.push_back(i);
        }
        ASSERT_GE(starts.size(), 19u);
        // Start k is compared with its absolute place, about k times 1819.3 samples, so even a
        // small drift per character would add up and fail.
        for (std::size_t k = 0; k < starts.size(); ++k)
            EXPECT_NEAR(static_cast<double>(starts[k]), static_cast<double>(k) * 7.5 * per_bit, 1.0)
                << "start " << k;
        EXPECT_EQ(m.bits.capacity(), cap) << "idle refills must not grow the queue";
    }
    {
        Modulator m;
        m.diddle = false;
        const auto f = tones(m, 20000);
        for (std::size_t i = 0; i < f.size(); ++i)
            ASSERT_NEAR(f[i], 2125, 1e-6) << i;
        // Idle Mark must be made as it is needed. An element queued on every call would pile up
        // here.
        EXPECT_LE(m.bits.size(), 1u);
    }
}

TEST(Modulator, ToneChangesTakeEffectOnTheNextSample) {
    Modulator m;
    m.diddle = false;
    // Ten samples into a 243-sample element, so the changes below fall inside it and cannot wait
    // for the next element.
    tones(m, 10);
    m.mark = 1000;
    EXPECT_NEAR(tones(m, 1)[0], 1000, 1e-6);
    m.reverse = true; // steady mark is now the upper tone
    EXPECT_NEAR(tones(m, 1)[0], 1170, 1e-6);
}

TEST(Modulator, BadTimingValuesNeverStallOrPoisonTheOutput) {
    for (double baud : {0.0, -45.45, std::nan("")}) {
        Modulator m;
        m.baud = baud;
        m.start();
        for (int i = 0; i < 1000; ++i)
            ASSERT_TRUE(std::isfinite(m.next())) << baud;
        // Start queues 14 elements, so a smaller size proves that at least one ended and the next
        // was taken.
        EXPECT_LT(m.bits.size(), 14u) << "elements must keep ending, baud " << baud;
        m.baud = 45.45; // a good value afterwards gives normal bits again
        // Puts the modulator back on an element boundary. Anything left in the queue, in level or
        // in remaining would alter the length of the first element measured below.
        m.bits.clear();
        m.level.reset();
        m.remaining = 0;
        m.diddle = false;
        EXPECT_EQ(element_lengths(m, 243).front(), 243u) << baud;
    }
    Modulator m;
    m.mark = std::nan("");
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(std::isfinite(m.next()));
    m.mark = 2125;
    // The phase is carried from sample to sample, so a NaN that once got in would still be there
    // after the tone is good again.
    m.next();
    EXPECT_TRUE(std::isfinite(m.phase));
}

TEST(ElementQueue, KeepsOrderAcrossWrapAndGrowth) {
    ElementQueue q;
    const std::size_t cap = q.capacity();
    std::size_t pushed = 0, popped = 0;
    // Wrap the ring a few times at its size, then grow it while wrapped.
    for (int round = 0; round < 5; ++round) {
        // At most two elements stay from the round before, so the ring never holds more than cap -
        // 1 and has no reason to grow while its ends move round. The lengths are serial numbers,
        // so a lost, repeated or swapped element shows.
        for (std::size_t i = 0; i < cap - 3; ++i)
            q.push_back({true, double(pushed++)});
        while (q.size() > 2)
            ASSERT_EQ(q.pop_front().length, double(popped++));
    }
    EXPECT_EQ(q.capacity(), cap);
    for (std::size_t i = 0; i < 5 * cap; ++i)
        q.push_back({i % 3 == 0, double(pushed++)});
    EXPECT_GT(q.capacity(), cap);
    // Index 0 is the front wherever it lies in the storage, so element i carries the serial number
    // popped + i.
    for (std::size_t i = 0; i < q.size(); ++i)
        ASSERT_EQ(q[i].length, double(popped + i));
    while (!q.empty())
        ASSERT_EQ(q.pop_front().length, double(popped++));
    EXPECT_EQ(popped, pushed);
}

} // namespace
} // namespace zeb
