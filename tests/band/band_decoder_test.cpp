/*
 * Synthetic stations mixed into noise go through a BandDecoder block by block, and the tests judge
 * it by two outputs: the lines and calls it hands to a BandEvents listener, and the channel list
 * it can be asked for between blocks. A listener is attached before the first sample and its lines
 * are read after flush, while the tests about channels ask for them without flushing. Others spoil
 * the input or change the configuration midway and watch the channel count.
 */
#include "band/band_decoder.h"
#include "support/band_signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace zeb {
namespace {

struct Recorder final : BandEvents {
    std::vector<BandLine> lines;
    std::vector<BandCall> calls;
    void on_line(const BandLine& l) override { lines.push_back(l); }
    void on_call(const BandCall& c) override { calls.push_back(c); }
};

void feed(BandDecoder& band, const std::vector<float>& s, std::size_t block = 2048) {
    // The last block is cut to what is left: 5000 samples go in as 2048, 2048 and 904. An empty
    // vector makes no call.
    for (std::size_t i = 0; i < s.size(); i += block)
        band.process(std::span<const float>(s.data() + i, std::min(block, s.size() - i)));
}

// The text each channel printed, by the channel's Mark rounded to 10 Hz.
std::map<long, std::string> texts_by_mark(const Recorder& r) {
    std::map<long, std::string> out;
    // A decoded Mark may sit a few Hz off, so 597.3 becomes lround(59.73) * 10 = 600 and a
    // station's lines meet under its nominal Mark. Two channels that round to the same value would
    // be joined here.
    for (const BandLine& l : r.lines) out[std::lround(l.mark / 10) * 10] += l.text + "\n";
    return out;
}

// Kept in rising order of Mark, because the tests that index channels() expect v[0], v[1] and v[2]
// in this order.
const std::vector<test::Station> THREE = {
    {600, 0.5, 10, "CQ CQ DE IK2ABC IK2ABC K\nRYRYRY THE QUICK BROWN FOX\n"},
    {1210, 1.7, 6, "DL1XYZ DE F5QQQ UR 599 001 001 BK\n"},
    {1900, 3.1, 8, "TEST OK1RR OK1RR\n"},
};

TEST(BandDecoder, ThreeStationsEachOnAChannelOfItsOwn) {
    BandDecoder band{BandConfig{}};
    Recorder rec;
    band.events = &rec;
    feed(band, test::band_samples(THREE, 12, 7));
    // Counted before flush, so the three channels come from the signal alone.
    EXPECT_EQ(band.channel_count(), 3u);
    band.flush();
    const auto texts = texts_by_mark(rec);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts.at(600).find("CQ CQ DE IK2ABC IK2ABC K\n"), std::string::npos) << texts.at(600);
    EXPECT_NE(texts.at(600).find("THE QUICK BROWN FOX"), std::string::npos) << texts.at(600);
    EXPECT_NE(texts.at(1210).find("DL1XYZ DE F5QQQ UR 599 001 001 BK"), std::string::npos) << texts.at(1210);
    EXPECT_NE(texts.at(1900).find("TEST OK1RR OK1RR"), std::string::npos) << texts.at(1900);
}

TEST(BandDecoder, ChannelsShowTheirCallCqAndLastCharacters) {
    BandDecoder band{BandConfig{}};
    feed(band, test::band_samples(THREE, 12, 7));
    const std::vector<ChannelView> v = band.channels();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NEAR(v[0].mark, 600, 4);
    EXPECT_NEAR(v[1].mark, 1210, 4);
    EXPECT_NEAR(v[2].mark, 1900, 4);
    EXPECT_EQ(v[0].call, "IK2ABC");
    EXPECT_EQ(v[1].call, "F5QQQ");
    EXPECT_EQ(v[2].call, "OK1RR");
    // Each channel's last line: the CQ line is the first station's
    // second-to-last, so only a line that is its last counts.
    EXPECT_FALSE(v[0].cq);
    EXPECT_FALSE(v[1].cq);
    EXPECT_FALSE(v[2].cq);
    EXPECT_LE(v[0].tail.size(), ChannelText::TAIL);
    EXPECT_NE(v[0].tail.find("BROWN FOX"), std::string::npos) << v[0].tail;
}

TEST(BandDecoder, AStationThatStopsClosesItsChannelAfterThirtySeconds) {
    const std::vector<test::Station> one = {{1500, 0.0, 6, "CQ TEST DE HB9ZZ HB9ZZ K\n"}};
    const std::vector<float> s = test::band_samples(one, 45, 3);
    BandDecoder band{BandConfig{}};
    // Taken from the station's own samples, since the band recording runs on to 45 s with noise
    // after the text.
    const double end_s = static_cast<double>(test::station_samples(one[0]).size()) / SAMPLE_RATE;
    std::size_t i = 0;
    // Feeds from where the last call stopped up to second t, so the decoder sees one unbroken
    // stream. Times must not decrease, or the copied range would run backwards; past the end, n
    // stops at the recording's size.
    auto run_to = [&](double t) {
        const auto n = std::min(s.size(), static_cast<std::size_t>(t * SAMPLE_RATE));
        feed(band, std::vector<float>(s.begin() + static_cast<std::ptrdiff_t>(i), s.begin() + static_cast<std::ptrdiff_t>(n)));
        i = n;
    };
    run_to(end_s);
    ASSERT_EQ(band.channel_count(), 1u);
    EXPECT_TRUE(band.channels()[0].cq);
    EXPECT_NEAR(band.channels()[0].snr_db, 6, 3);
    // 28 and 31 s bracket the 30 s limit, leaving slack for the moment the last character was
    // decoded. The 45 s recording covers both as long as the text itself takes under 14 s.
    run_to(end_s + 28);
    EXPECT_EQ(band.channel_count(), 1u) << "closed before 30 s without a character";
    run_to(end_s + 31);
    EXPECT_EQ(band.channel_count(), 0u);
}

TEST(BandDecoder, NoiseAloneOpensNoChannel) {
    BandDecoder band{BandConfig{}};
    feed(band, test::band_samples({}, 60, 11));
    EXPECT_EQ(band.channel_count(), 0u);
}

TEST(BandDecoder, NaNsAndClicksInTheInputLeaveTheStationsReadable) {
    std::vector<float> s = test::band_samples(THREE, 12, 7);
    for (std::size_t i = 3000; i < s.size(); i += 40000) s[i] = std::numeric_limits<float>::quiet_NaN();
    // Finite, so a check for NaN and infinity alone lets it pass, yet its square overflows a
    // float.
    s[50000] = 1e30f;
    s[60000] = -std::numeric_limits<float>::infinity();
    BandDecoder band{BandConfig{}};
    Recorder rec;
    band.events = &rec;
    feed(band, s);
    band.flush();
    const auto texts = texts_by_mark(rec);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NE(texts.at(1900).find("TEST OK1RR OK1RR"), std::string::npos) << texts.at(1900);
    for (const ChannelView& v : band.channels()) EXPECT_TRUE(std::isfinite(v.mark));
}

TEST(BandDecoder, AnotherShiftClosesTheChannels) {
    BandDecoder band{BandConfig{}};
    feed(band, test::band_samples(THREE, 6, 7));
    ASSERT_GT(band.channel_count(), 0u);
    BandConfig c;
    c.codeset = CodeSet::Ita2; // reaches the channels, closes none
    band.configure(c);
    EXPECT_GT(band.channel_count(), 0u);
    // c still holds Ita2, so this second configure differs from the one before it in the shift
    // alone.
    c.demod.shift = 425;
    band.configure(c);
    EXPECT_EQ(band.channel_count(), 0u);
}

TEST(BandDecoder, TwentyChannelsAtMost) {
    std::vector<test::Station> many;
    // Marks run from 200 to 2600 Hz, one station more than the twenty in the test's name. With a
    // 50 Hz shift, 70 Hz stay free between one station's Space and the next one's Mark.
    for (int k = 0; k < 21; ++k) many.push_back({200.0 + 120.0 * k, 0.0, 15, "RYRYRYRYRYRYRYRYRY\n", 50});
    BandConfig c;
    c.demod.shift = 50;
    BandDecoder band{c};
    feed(band, test::band_samples(many, 3, 5));
    EXPECT_EQ(band.channel_count(), BandDecoder::MAX_CHANNELS);
}

} // namespace
} // namespace zeb
