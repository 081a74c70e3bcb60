/*
 * Runs parse_wav on WAV images built in memory and read_wav on real files, and compares the
 * outcome with exact samples or an exact error text. Tables of small images go through check, one
 * entry at a time: first the layouts that must decode, then those that must be refused. Larger
 * generated inputs then test the choice of the left channel and the conversion to 11025 Hz. The
 * last group writes its images to a folder of its own for each test, because only read_wav deals
 * with paths, missing files and things that are not regular files.
 */
#include "wav/wav.h"
#include "wav/wav_fixture.h"
#include "support/test_os.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <variant>

#include <sys/stat.h>
#include <unistd.h>

namespace zeb {
namespace {

using namespace zeb::test;
using Samples = std::vector<float>;
using Expect = std::variant<Samples, std::string>;

// The alternative held by expect decides the test: Samples means the image must decode to just
// these values, a string means it must be refused with just this text.
struct Case {
    const char* name;
    Bytes bytes;
    Expect expect;
};

Bytes raw(std::initializer_list<int> v) {
    Bytes b;
    for (int x : v)
        b.push_back(static_cast<std::uint8_t>(x));
    return b;
}

// Changes only the claimed size and the pad flag; the body stays as it was, so a chunk can claim
// more or less than it carries.
Chunk with_size(Chunk c, std::uint32_t declared, bool pad = true) {
    c.declared = declared;
    c.pad = pad;
    return c;
}

// Callers pass a size below the body's own, such as 14 or 15 bytes of a format chunk; a larger one
// would append zero bytes instead.
Chunk cut(Chunk c, std::size_t size) {
    c.body.resize(size);
    return c;
}

// A failed ASSERT leaves only this function, so the caller's loop goes on with the next case, and
// the trace tells which one failed. Samples are compared with plain equality: the expected values
// are whole numbers divided by powers of two, which a float holds exactly.
void check(const Case& c) {
    SCOPED_TRACE(c.name);
    const auto got = parse_wav(c.bytes);
    if (const auto* want = std::get_if<Samples>(&c.expect)) {
        ASSERT_TRUE(got.ok()) << got.error();
        ASSERT_EQ(got.value().size(), want->size());
        for (std::size_t i = 0; i < want->size(); ++i)
            EXPECT_EQ(got.value()[i], (*want)[i]) << "sample " << i;
    } else {
        ASSERT_FALSE(got.ok());
        EXPECT_EQ(got.error(), std::get<std::string>(c.expect));
    }
}

// Every image here is at 11025 Hz, the output rate, so each frame gives one sample and the values
// show the decoding alone, without interpolation.
TEST(ReadWav, SampleLayouts) {
    const float q16 = 1.0f / 32768.0f;
    // Integers are little-endian and scaled by their full range: the 24-bit bytes 00 00 80 are
    // -8388608, hence -1.0, while 8-bit audio is centred on 128, so 255 gives 127/128 = 0.9921875.
    // Ten bytes of 16-bit stereo hold two frames of 4 bytes, and the last two bytes are dropped.
    // Where a second format chunk follows, the bytes 00 40 are one 16-bit sample, 16384, and not
    // two 8-bit ones. Five bytes are less than one 24-bit stereo frame of 6, so even the unknown
    // type 7 gives an empty result.
    const Case cases[] = {
        {"16-bit mono",
         riff({fmt(1, 1, 11025, 16), data(pcm16({0, 16384, -32768, 32767, -1}))}),
         Samples{0.0f, 0.5f, -1.0f, 32767 * q16, -q16}},
        {"8-bit, odd data size",
         riff({fmt(1, 1, 11025, 8), data(raw({128, 0, 255}))}),
         Samples{0.0f, -1.0f, 0.9921875f}},
        {"24-bit",
         riff({fmt(1, 1, 11025, 24), data(raw({0x00, 0x00, 0x80, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF}))}),
         Samples{-1.0f, 8388607.0f / 8388608.0f, 0.5f, -1.0f / 8388608.0f}},
        {"32-bit integer",
         riff({fmt(1, 1, 11025, 32), data(raw({0, 0, 0, 0x80, 0, 0, 0, 0x40, 0xFF, 0xFF, 0xFF, 0xFF}))}),
         Samples{-1.0f, 0.5f, -1.0f / 2147483648.0f}},
        {"32-bit float, kept as stored",
         riff({fmt(3, 1, 11025, 32), data(f32({0.25f, -0.75f, 1.5f}))}),
         Samples{0.25f, -0.75f, 1.5f}},
        {"extensible, float sub-format",
         riff({fmt_ext(3, 1, 11025, 32), data(f32({0.125f, -0.5f}))}),
         Samples{0.125f, -0.5f}},
        {"extensible, integer sub-format",
         riff({fmt_ext(1, 1, 11025, 16), data(pcm16({8192, -16384}))}),
         Samples{0.25f, -0.5f}},
        {"stereo: the left channel only",
         riff({fmt(1, 2, 11025, 16), data(pcm16({100, -5, 200, 32767}))}),
         Samples{100 * q16, 200 * q16}},
        {"three channels of 24 bits: the first only",
         riff({fmt(1, 3, 11025, 24), data(raw({0, 0, 0x40, 1, 2, 3, 4, 5, 6, 0, 0, 0xC0, 7, 8, 9, 1, 2, 3}))}),
         Samples{0.5f, -0.5f}},
        {"zero channels count as one",
         riff({fmt(1, 0, 11025, 16), data(pcm16({4096, 8192}))}),
         Samples{0.125f, 0.25f}},
        {"chunk of odd size and its pad byte",
         riff({{"junk", raw({1, 2, 3})}, fmt(1, 1, 11025, 16), {"odd ", raw({9})}, data(pcm16({16384}))}),
         Samples{0.5f}},
        {"LIST before and fact after the format",
         riff({{"LIST", Bytes(10, 'x')}, fmt(1, 1, 11025, 16), {"fact", raw({1, 0, 0, 0})}, data(pcm16({-16384}))}),
         Samples{-0.5f}},
        {"data before the format",
         riff({data(pcm16({16384, 0})), {"LIST", Bytes(4, 'y')}, fmt(1, 1, 11025, 16)}),
         Samples{0.5f, 0.0f}},
        {"data declared longer than the file",
         riff({fmt(1, 1, 11025, 16), with_size(data(pcm16({1024, 2048, 4096})), 0xFFFFFFF0u)}),
         Samples{1024 * q16, 2048 * q16, 4096 * q16}},
        {"data cut to whole frames",
         riff({fmt(1, 2, 11025, 16), data(raw({0, 0x40, 1, 1, 0, 0xC0, 2, 2, 7, 7}))}),
         Samples{0.5f, -0.5f}},
        {"never finished: data size 0 before the audio",
         riff({fmt(1, 1, 11025, 16), with_size(data(pcm16({1200, -3000, 77, 5000, -1, 42})), 0, false)}),
         Samples{}},
        {"a later data chunk replaces an earlier one",
         riff({data(pcm16({1, 2})), fmt(1, 1, 11025, 16), data(pcm16({16384}))}),
         Samples{0.5f}},
        {"a later format chunk replaces an earlier one",
         riff({fmt(1, 1, 11025, 8), data(raw({0x00, 0x40})), fmt(1, 1, 11025, 16)}),
         Samples{0.5f}},
        {"a short format chunk is skipped",
         riff({cut(fmt(3, 1, 11025, 32), 14), fmt(1, 1, 11025, 16), data(pcm16({-32768}))}),
         Samples{-1.0f}},
        {"less than one frame: no format test",
         riff({fmt(7, 2, 11025, 24), data(raw({1, 2, 3, 4, 5}))}),
         Samples{}},
        {"a chunk header cut by the end of the file",
         [] {
             // The image is complete before the tail is added. The five extra bytes are an id and
             // one byte of a size, short of the 8 a chunk header takes, and must not spoil the
             // audio already found.
             Bytes b = riff({fmt(1, 1, 11025, 16), data(pcm16({16384}))});
             b.insert(b.end(), {'L', 'I', 'S', 'T', 9});
             return b;
         }(),
         Samples{0.5f}},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(ReadWav, Refusals) {
    // The texts also fix which fault is named first: a missing format comes before missing audio,
    // and both before an unsupported coding. The rate is refused even when there are no samples,
    // unlike the coding, which needs at least one whole frame to matter. The cut extensible chunk
    // keeps 24 bytes and so loses its sub-format, which is why the message shows the outer type
    // 65534. A rate of 999 Hz is refused here, while 1000 Hz is accepted in the interpolation
    // test.
    const Case cases[] = {
        {"empty", {}, "non è un file WAV"},
        {"11 bytes", raw({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}), "non è un file WAV"},
        {"not RIFF",
         [] {
             // A valid file with one letter of its id changed, so nothing else can be the cause of
             // the refusal.
             Bytes b = riff({fmt(1, 1, 11025, 16), data(pcm16({1}))});
             b[3] = 'X';
             return b;
         }(),
         "non è un file WAV"},
        {"not WAVE", riff({fmt(1, 1, 11025, 16), data(pcm16({1}))}, "AVI "), "non è un file WAV"},
        {"header only", riff({}), "formato mancante"},
        {"19 bytes",
         [] {
             // The bare header is 12 bytes, and 7 more make 19: one byte short of a whole chunk
             // header, so no format chunk is seen.
             Bytes b = riff({});
             b.insert(b.end(), {'f', 'm', 't', ' ', 16, 0, 0});
             return b;
         }(),
         "formato mancante"},
        {"no format chunk", riff({data(pcm16({1, 2}))}), "formato mancante"},
        {"format chunk too short", riff({cut(fmt(1, 1, 11025, 16), 15), data(pcm16({1, 2}))}),
         "formato mancante"},
        {"a huge chunk hides the rest",
         riff({with_size({"LIST", Bytes(6, 'z')}, 0xFFFFFFFFu), fmt(1, 1, 11025, 16),
               data(pcm16({1}))}),
         "formato mancante"},
        {"no data chunk", riff({fmt(1, 1, 11025, 16), {"LIST", Bytes(4, 'q')}}),
         "dati audio mancanti"},
        {"12-bit integer", riff({fmt(1, 1, 11025, 12), data(pcm16({1, 2}))}),
         "formato WAV non gestito (tipo 1, 12 bit)"},
        {"16-bit float", riff({fmt(3, 1, 11025, 16), data(pcm16({1, 2}))}),
         "formato WAV non gestito (tipo 3, 16 bit)"},
        {"64-bit float", riff({fmt(3, 1, 11025, 64), data(Bytes(16, 0))}),
         "formato WAV non gestito (tipo 3, 64 bit)"},
        {"ADPCM", riff({fmt(2, 1, 11025, 4), data(Bytes(8, 0))}),
         "formato WAV non gestito (tipo 2, 4 bit)"},
        {"0 bits", riff({fmt(1, 1, 11025, 0), data(Bytes(2, 0))}),
         "formato WAV non gestito (tipo 1, 0 bit)"},
        {"extensible without room for its sub-format",
         riff({cut(fmt_ext(1, 1, 11025, 16), 24), data(pcm16({1}))}),
         "formato WAV non gestito (tipo 65534, 16 bit)"},
        {"sample rate 0", riff({fmt(1, 1, 0, 16), data(pcm16({1, 2}))}),
         "formato WAV non gestito (frequenza 0 Hz)"},
        {"sample rate 0, no samples", riff({fmt(1, 1, 0, 16), data({})}),
         "formato WAV non gestito (frequenza 0 Hz)"},
        {"sample rate 1", riff({fmt(1, 1, 1, 16), data(pcm16({1, 2}))}),
         "formato WAV non gestito (frequenza 1 Hz)"},
        {"sample rate 999", riff({fmt(1, 1, 999, 8), data(raw({1}))}),
         "formato WAV non gestito (frequenza 999 Hz)"},
    };
    for (const auto& c : cases)
        check(c);
}

// The fixed seed gives the same values on every run of one build, and the range covers all 16-bit
// values, both extremes included.
std::vector<int> random_pcm(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(-32768, 32767);
    std::vector<int> v(n);
    for (auto& x : v)
        x = d(rng);
    return v;
}

// 44100 / 11025 is exactly 4, so output sample m falls on input frame 4m and needs no
// interpolation; 44100 frames give 11025 samples.
TEST(ReadWav, StereoAt44100TakesOneSecondOfTheLeftChannel) {
    const auto left = random_pcm(44100, 1);
    // A failed parse returns no samples, and the size check below then stops the test. ASSERT
    // can't be used in here, since it returns nothing and this lambda returns a value.
    auto decode_with_right = [&](unsigned seed) {
        const auto right = random_pcm(44100, seed);
        std::vector<int> frames;
        for (std::size_t i = 0; i < left.size(); ++i)
            frames.insert(frames.end(), {left[i], right[i]});
        auto r = parse_wav(riff({fmt(1, 2, 44100, 16), data(pcm16(frames))}));
        EXPECT_TRUE(r.ok()) << r.error();
        return r.ok() ? r.value() : Samples{};
    };
    const auto a = decode_with_right(2);
    ASSERT_EQ(a.size(), 11025u);
    for (std::size_t m = 0; m < a.size(); ++m)
        ASSERT_EQ(a[m], float(left[4 * m]) / 32768.0f) << m;
    // Only the right channel differs between the two images, so any trace of it in the output
    // would break the equality.
    EXPECT_EQ(decode_with_right(3), a);
}

TEST(ReadWav, OtherRatesAreInterpolatedLinearly) {
    // A straight ramp stays a straight ramp under linear interpolation; past
    // the last input sample there is nothing to lean on but that sample.
    struct Rate {
        std::uint32_t rate;
        std::size_t in, out;
    };
    // The output length is in * 11025 / rate, rounded down: 7 samples at 8000 Hz give 9.6, so 9,
    // and 1001 at 22050 Hz give 500.5, so 500.
    const Rate rates[] = {{8000, 8000, 11025},  {8000, 7, 9},    {22050, 1001, 500},
                          {48000, 4800, 1102},  {1000, 10, 110}, {96000, 96000, 11025},
                          {11024, 11024, 11025}};
    // Small enough to keep the longest ramp, 96000 samples, below 1.0, yet ten times the tolerance
    // used below, so a result shifted by one input sample is noticed.
    constexpr double slope = 1e-5;
    for (const auto& r : rates) {
        SCOPED_TRACE(testing::Message() << r.rate << " Hz, " << r.in << " samples");
        Samples ramp(r.in);
        for (std::size_t k = 0; k < r.in; ++k)
            ramp[k] = float(double(k) * slope);
        const auto got = parse_wav(riff({fmt(3, 1, r.rate, 32), data(f32(ramp))}));
        ASSERT_TRUE(got.ok()) << got.error();
        ASSERT_EQ(got.value().size(), r.out);
        const double step = double(r.rate) / 11025.0;
        for (std::size_t m = 0; m < r.out; ++m) {
            const double x = double(m) * step;
            // From the last input sample on, the value is held. Ten samples at 1000 Hz end at x =
            // 9, which output 99 (x = 8.98) doesn't reach; outputs 100 to 109 all repeat the last
            // one.
            const double want = x < double(r.in - 1) ? x * slope : ramp.back();
            ASSERT_NEAR(got.value()[m], want, 1e-6) << m;
        }
    }
}

// The folder's name carries the process id and the test's name, so tests running at the same time
// don't touch each other's files. TearDown removes it even after a failed assertion.
class ReadWavFile : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zeb-wav-read-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path put(const std::string& name, const Bytes& b) {
        const auto p = dir_ / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a caller can open the path.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return p;
    }
    std::filesystem::path dir_;
};

TEST_F(ReadWavFile, ReadsTheWholeFile) {
    // At 2 bytes a sample this makes some 600 kB, and at 11025 Hz each one must come back, so a
    // read that stopped early would show in the size.
    const auto pcm = random_pcm(300000, 5);
    const Bytes wav = riff({fmt(1, 1, 11025, 16), data(pcm16(pcm))});
    auto expect_all = [&](const Result<Samples>& got) {
        ASSERT_TRUE(got.ok()) << got.error();
        ASSERT_EQ(got.value().size(), pcm.size());
        for (std::size_t i = 0; i < pcm.size(); ++i)
            ASSERT_EQ(got.value()[i], float(pcm[i]) / 32768.0f) << i;
    };
    expect_all(read_wav(put("big.wav", wav)));
}

TEST_F(ReadWavFile, PipesAndDevicesAreRefusedWithoutWaiting) {
    // Opened the ordinary way, a FIFO waits for a writer for good and
    // /dev/zero is read until the memory runs out.
    const test::HangGuard guard(60);
    for (const std::filesystem::path& p : test::special_files(dir_)) {
        const auto got = read_wav(p);
        ASSERT_FALSE(got.ok()) << p;
        EXPECT_EQ(got.error(), "non è un file regolare") << p;
    }
}

TEST_F(ReadWavFile, ErrorsAreTheSystemsOrTheFormats) {
    const auto missing = read_wav(dir_ / "missing.wav");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), std::strerror(ENOENT));

    // A folder is not a regular file either, but it gets the system's own text and not the fixed
    // one that pipes and devices get.
    const auto folder = read_wav(dir_);
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), std::strerror(EISDIR));

    // An empty file opens and reads without an error, so the refusal comes from the format check,
    // with the same text as for an empty buffer.
    const auto empty = read_wav(put("empty.wav", {}));
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error(), "non è un file WAV");
}

} // namespace
} // namespace zeb
