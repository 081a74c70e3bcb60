// Format conversion and rate conversion of the stream callbacks, without a device.
#include "audio/audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace zeb {
namespace {

constexpr double kPi = std::numbers::pi;

// ---- first channel and sample formats ----

TEST(FirstChannel, ConvertsEachFormat) {
    // Single-channel buffers: value mapping of each capture format.
    const std::vector<std::int16_t> i16{0, 16384, -16384, -32768, 32767, 1};
    const std::vector<float> i16_want{0.0f, 0.5f, -0.5f, -1.0f, 32767.0f / 32768.0f, 1.0f / 32768.0f};
    const std::vector<std::uint16_t> u16{32768, 49152, 16384, 0, 65535};
    const std::vector<float> u16_want{0.0f, 0.5f, -0.5f, -1.0f, 32767.0f / 32768.0f};
    const std::vector<float> f32{0.25f, -0.75f, 1.5f, -3.0f};

    std::vector<float> out;
    first_channel(i16.data(), i16.size(), 1, SampleFormat::I16, out);
    EXPECT_EQ(out, i16_want);
    first_channel(u16.data(), u16.size(), 1, SampleFormat::U16, out);
    EXPECT_EQ(out, u16_want);
    first_channel(f32.data(), f32.size(), 1, SampleFormat::F32, out);
    EXPECT_EQ(out, f32) << "32-bit float is taken unchanged, even out of range";
}

TEST(FirstChannel, KeepsOnlyTheFirstChannelOfEachFrame) {
    struct Case {
        unsigned channels;
        std::size_t samples;
        std::vector<float> want;
    };
    // Sample i of the buffer holds i; channel 0 of frame f is f * channels.
    const std::vector<Case> cases{
        {1, 5, {0, 1, 2, 3, 4}},
        {2, 8, {0, 2, 4, 6}},
        {2, 7, {0, 2, 4, 6}}, // trailing partial frame counts
        {3, 9, {0, 3, 6}},
        {3, 10, {0, 3, 6, 9}},
        {2, 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<float> in(c.samples);
        for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(i);
        std::vector<float> out{42.0f}; // stale content must go
        first_channel(in.data(), in.size(), c.channels, SampleFormat::F32, out);
        EXPECT_EQ(out, c.want) << c.channels << " channels, " << c.samples << " samples";
    }
}

// ---- capture resampling ----

// Runs the capture path (first channel, then the resampler) over `frames`
// interleaved frames in callbacks of the given sizes, cycling through them.
std::vector<float> capture(const std::vector<std::int16_t>& interleaved, unsigned channels, double rate,
                           const std::vector<std::size_t>& callback_frames) {
    CaptureResampler rs;
    rs.ratio = rate / 11025.0;
    std::vector<float> mono, res, all;
    std::size_t frames = interleaved.size() / channels, done = 0, k = 0;
    while (done < frames) {
        std::size_t n = std::min(callback_frames[k++ % callback_frames.size()], frames - done);
        first_channel(interleaved.data() + done * channels, n * channels, channels, SampleFormat::I16, mono);
        rs.run(mono, res);
        all.insert(all.end(), res.begin(), res.end());
        done += n;
    }
    return all;
}

TEST(CaptureResampler, StereoAt48kGivesTheLeftChannelAt11025) {
    // One second of 48000 Hz stereo: a 440 Hz tone on the left, a loud
    // 3000 Hz tone on the right that must never show up.
    const double rate = 48000.0;
    std::vector<std::int16_t> buf;
    for (int i = 0; i < 48000; ++i) {
        buf.push_back(static_cast<std::int16_t>(std::lround(16000.0 * std::sin(2 * kPi * 440.0 * i / rate))));
        buf.push_back(static_cast<std::int16_t>(std::lround(30000.0 * std::sin(2 * kPi * 3000.0 * i / rate))));
    }
    const std::vector<std::vector<std::size_t>> chunkings{{48000}, {512}, {480, 1, 333, 1024, 7}};
    const std::vector<float> whole = capture(buf, 2, rate, chunkings[0]);

    // 11025 samples for 48000 input frames (the last may or may not fit).
    EXPECT_NEAR(static_cast<double>(whole.size()), 11025.0, 1.0);
    // Output k is the input interpolated at input position k * ratio - 1
    // (one sample late): compare with the left tone itself.
    const double ratio = rate / 11025.0;
    double worst = 0.0;
    for (std::size_t k = 1; k < whole.size(); ++k) {
        double t = (static_cast<double>(k) * ratio - 1.0) / rate;
        double want = 16000.0 / 32768.0 * std::sin(2 * kPi * 440.0 * t);
        worst = std::max(worst, std::abs(whole[k] - want));
    }
    EXPECT_LT(worst, 2e-3) << "right channel leaked in or interpolation is off";

    // The resampler's state carries across callbacks: any split gives the same.
    for (std::size_t c = 1; c < chunkings.size(); ++c) EXPECT_EQ(capture(buf, 2, rate, chunkings[c]), whole);
}

TEST(CaptureResampler, At11025PassesSamplesThroughOneLate) {
    std::vector<std::int16_t> buf;
    for (int i = 0; i < 1000; ++i) buf.push_back(static_cast<std::int16_t>((i * 7919) % 65536 - 32768));
    for (const auto& chunks : std::vector<std::vector<std::size_t>>{{1000}, {1}, {3, 250, 17}}) {
        std::vector<float> out = capture(buf, 1, 11025.0, chunks);
        ASSERT_EQ(out.size(), buf.size());
        EXPECT_EQ(out[0], 0.0f);
        for (std::size_t k = 1; k < out.size(); ++k)
            ASSERT_EQ(out[k], static_cast<float>(buf[k - 1]) / 32768.0f) << "at " << k;
    }
}

TEST(CaptureResampler, OutputCountFollowsTheRatio) {
    struct Case {
        double rate;
        std::size_t frames;
    };
    for (const Case c : {Case{8000, 8000}, Case{22050, 22050}, Case{44100, 44100}, Case{96000, 96000}}) {
        std::vector<std::int16_t> buf(c.frames, 1000);
        std::vector<float> out = capture(buf, 1, c.rate, {256, 100});
        EXPECT_NEAR(static_cast<double>(out.size()), 11025.0 * static_cast<double>(c.frames) / c.rate, 1.0)
            << c.rate << " Hz";
        // A constant input gives the constant once past the first sample.
        for (std::size_t k = 2; k < out.size(); ++k) ASSERT_FLOAT_EQ(out[k], 1000.0f / 32768.0f);
    }
}

// ---- playback interpolation ----

// Plays `queue` through the interpolator for `frames` frames, in callbacks of
// `chunk` frames.
std::vector<float> play(std::deque<float> queue, double device_rate, std::size_t frames,
                        std::size_t chunk = 512) {
    PlaybackInterpolator pi;
    pi.step = 11025.0 / device_rate;
    std::vector<float> out(frames);
    auto pop = [&queue] {
        if (queue.empty()) return 0.0f;
        float v = queue.front();
        queue.pop_front();
        return v;
    };
    for (std::size_t done = 0; done < frames; done += chunk)
        pi.run(std::min(chunk, frames - done), out.data() + done, pop);
    return out;
}

TEST(PlaybackInterpolator, FollowsTheQueueAtEachDeviceRate) {
    // A 300 Hz tone at 11025 Hz; the device frame i sits at queue position
    // i * step - 2 (two samples of start-up delay), linearly interpolated.
    std::deque<float> tone;
    std::vector<double> at;
    for (int n = 0; n < 11025; ++n) tone.push_back(static_cast<float>(0.8 * std::sin(2 * kPi * 300.0 * n / 11025.0)));
    for (double rate : {11025.0, 8000.0, 44100.0, 48000.0, 96000.0}) {
        const double step = 11025.0 / rate;
        const std::size_t frames = static_cast<std::size_t>(rate * 0.5);
        std::vector<float> out = play(tone, rate, frames, 333);
        double worst = 0.0;
        for (std::size_t i = 0; i < frames; ++i) {
            double p = static_cast<double>(i) * step - 2.0;
            double lo = std::floor(p), frac = p - lo;
            auto s = [&](double idx) { return idx < 0 ? 0.0 : static_cast<double>(tone[static_cast<std::size_t>(idx)]); };
            double want = s(lo) + frac * (s(lo + 1) - s(lo));
            worst = std::max(worst, std::abs(out[i] - want));
        }
        EXPECT_LT(worst, 1e-4) << rate << " Hz";
    }
}

TEST(PlaybackInterpolator, EmptyQueueIsSilence) {
    for (double rate : {8000.0, 11025.0, 48000.0}) {
        std::vector<float> out = play({}, rate, 4096);
        for (float v : out) ASSERT_EQ(v, 0.0f) << rate << " Hz";
    }
}

TEST(PlaybackInterpolator, RunningDryGlidesToZeroWithinOneSamplePeriod) {
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        const double step = 11025.0 / rate;
        std::deque<float> q(2000, 0.8f);
        std::vector<float> out = play(q, rate, static_cast<std::size_t>(rate));
        // Past the start-up: full level, a straight fall, then silence.
        std::size_t i = static_cast<std::size_t>(3.0 / step);
        while (i < out.size() && std::abs(out[i] - 0.8f) < 1e-6f) ++i;
        ASSERT_GT(i, 1000u) << "level lost before the queue ran dry";
        std::vector<float> glide;
        while (i < out.size() && out[i] != 0.0f) glide.push_back(out[i++]);
        EXPECT_LE(glide.size(), static_cast<std::size_t>(std::ceil(1.0 / step))) << rate << " Hz";
        for (std::size_t g = 0; g < glide.size(); ++g) {
            EXPECT_GT(glide[g], 0.0f);
            EXPECT_LT(glide[g], 0.8f);
            if (g > 0) {
                EXPECT_NEAR(glide[g - 1] - glide[g], 0.8 * step, 1e-5) << "not linear at " << rate << " Hz";
            }
        }
        for (; i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << "after the glide at " << rate << " Hz";
    }
}

// ---- writing device buffers ----

TEST(SpreadFrames, EveryChannelCarriesTheSameValue) {
    const std::vector<float> values{0.5f, -0.25f, 1.0f};
    for (unsigned channels : {1u, 2u, 3u}) {
        std::vector<float> f32(values.size() * channels, 9.0f);
        spread_frames(values.data(), values.size(), channels, SampleFormat::F32, f32.data());
        std::vector<std::int16_t> i16(values.size() * channels, 9);
        spread_frames(values.data(), values.size(), channels, SampleFormat::I16, i16.data());
        for (std::size_t f = 0; f < values.size(); ++f) {
            for (unsigned c = 0; c < channels; ++c) {
                EXPECT_EQ(f32[f * channels + c], values[f]) << "frame " << f << " channel " << c;
                EXPECT_EQ(i16[f * channels + c], i16[f * channels]) << "frame " << f << " channel " << c;
            }
        }
    }
}

TEST(SpreadFrames, SixteenBitIsClampedScaledAndTruncated) {
    struct Case {
        float in;
        std::int16_t want;
    };
    const float tiny = 1.0f / 32767.0f;
    const std::vector<Case> cases{
        {1.0f, 32767},
        {-1.0f, -32767},
        {-1.5f, -32767},
        {-1e9f, -32767},
        {2.0f, 32767},
        {0.5f, 16383}, // 16383.5 truncated toward zero
        {-0.5f, -16383},
        {0.0f, 0},
        {tiny * 0.99f, 0},
        {-tiny * 0.99f, 0},
        {tiny * 1.01f, 1},
        {std::numeric_limits<float>::infinity(), 32767},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        std::int16_t out[2] = {123, 123};
        spread_frames(&c.in, 1, 2, SampleFormat::I16, out);
        EXPECT_EQ(out[0], c.want) << "for " << c.in;
        EXPECT_EQ(out[1], c.want) << "for " << c.in;
    }
}

} // namespace
} // namespace zeb
