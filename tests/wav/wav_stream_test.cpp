// WavStream against parse_wav: the same samples, block by block, on every
// layout the reader takes, and the same refusals; special files refused
// without waiting on them.
#include "wav/file_audio.h"
#include "wav/wav.h"
#include "wav/wav_fixture.h"
#include "support/test_os.h"
#include "wav/wav_stream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace zeb {
namespace {

using namespace zeb::test;
namespace fs = std::filesystem;

// The state must not start at zero: shifts and xors of zero stay zero, and every number would be
// the same. The seeds used in these tests are all 1 or more.
struct Xorshift {
    std::uint64_t x;
    std::uint64_t next() {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    }
};

// Gives each test its own folder, named after the process and the test, and holds the comparison
// that most of the layout checks go through.
class WavStreamTest : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("zeb-wav-stream-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Opening for output empties an existing file, so the same name can be used again for one
    // image after another.
    fs::path put(const std::string& name, const Bytes& b) {
        const auto p = dir_ / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        return p;
    }

    // The file through WavStream in blocks of `block`, against parse_wav on
    // its bytes: equal samples (bit for bit) or the same error text.
    void same_as_whole(const std::string& name, const Bytes& b, std::size_t block) {
        SCOPED_TRACE(name + ", blocks of " + std::to_string(block));
        const auto whole = parse_wav(b);
        auto s = WavStream::open(put("t.wav", b));
        // A refusal by one reader must be a refusal by the other, and with the same words; there
        // are no samples to compare after that.
        if (!whole) {
            ASSERT_FALSE(s.ok());
            EXPECT_EQ(s.error(), whole.error());
            return;
        }
        ASSERT_TRUE(s.ok()) << s.error();
        const std::vector<float>& want = whole.value();
        // The length has to be right before a single sample is read, since it is worked out from
        // the header and the size of the audio.
        EXPECT_EQ(s.value().size(), want.size());
        std::vector<float> got, buf(block);
        // A read that fills less than the block marks the end. If the length is a multiple of the
        // block, one more read returns 0: 200 samples in blocks of 100 take three reads. The block
        // must not be 0, or the loop would never end.
        for (;;) {
            auto n = s.value().read(buf);
            ASSERT_TRUE(n.ok()) << n.error();
            got.insert(got.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n.value()));
            EXPECT_EQ(s.value().position(), got.size());
            if (n.value() < block) break;
        }
        ASSERT_EQ(got.size(), want.size());
        // Comparing the bits is stricter than comparing floats: 0.0 and -0.0 count as different,
        // and a NaN matches itself.
        for (std::size_t i = 0; i < want.size(); ++i)
            ASSERT_EQ(std::bit_cast<std::uint32_t>(got[i]), std::bit_cast<std::uint32_t>(want[i])) << "sample " << i;
    }
    fs::path dir_;
};

// `frames` frames of random samples in the coding of tag/bits, any channels.
Bytes random_frames(std::size_t frames, unsigned channels, unsigned bits, bool is_float, std::uint64_t seed) {
    Xorshift rng{seed};
    Bytes b;
    for (std::size_t i = 0; i < frames * channels; ++i) {
        if (is_float) {
            // Mostly within ±1, now and then beyond it, as float files have.
            const double u = static_cast<double>(rng.next() >> 11) / 9007199254740992.0;
            // u lies in [0, 1), so u * 2 - 1 lies in [-1, 1); every 97th sample is stretched to
            // three times that, to show that values beyond full scale come through unclipped.
            const float v = static_cast<float>((u * 2 - 1) * (i % 97 == 0 ? 3.0 : 1.0));
            put_le(b, std::bit_cast<std::uint32_t>(v), 4);
        } else {
            // Any bit pattern is a valid integer sample, so random bits serve every width; bits /
            // 8 is the number of bytes, 3 for 24-bit audio.
            put_le(b, rng.next(), static_cast<int>(bits / 8));
        }
    }
    return b;
}

// Seven codings, three channel counts and twelve rates make 252 files. The block size, the length
// and the seed change with k from file to file, so they vary without multiplying the number of
// runs.
TEST_F(WavStreamTest, EveryLayoutAndRateGivesTheWholeFileReadersSamples) {
    struct Coding {
        unsigned tag, bits;
        bool ext;
    };
    const Coding codings[] = {{1, 8, false},  {1, 16, false}, {1, 24, false}, {1, 32, false},
                              {3, 32, false}, {3, 32, true},  {1, 16, true}};
    // 1000 Hz is the lowest rate the reader accepts, and 11024 and 11026 sit right beside the
    // output rate, where the position drifts from the input by a tiny step per sample.
    const std::uint32_t rates[] = {1000, 7999, 8000, 11024, 11025, 11026, 12000, 22050, 44100, 48000, 96000, 192000};
    // One sample at a time is one extreme; the last size is the other, larger than the longest
    // result (about 103,000 samples), so the whole file comes in one read.
    const std::size_t blocks[] = {1, 7, 183, 2048, 1 << 20};
    // Twelve rates and five block sizes share no factor, so within 60 files every rate has met
    // every block size.
    std::size_t k = 0;
    for (const Coding& c : codings) {
        for (unsigned channels : {1u, 2u, 3u}) {
            for (std::uint32_t rate : rates) {
                // Several of the reader's blocks of 4096 frames, and a ragged end.
                const std::size_t frames = 9000 + 37 * (k % 11);
                const Chunk f = c.ext ? fmt_ext(c.tag, channels, rate, c.bits) : fmt(c.tag, channels, rate, c.bits);
                // k starts at 0, which the generator can't take as a seed, hence k + 1.
                const Bytes b = riff({f, data(random_frames(frames, channels, c.bits, c.tag == 3, k + 1))});
                same_as_whole(std::to_string(c.tag) + "/" + std::to_string(c.bits) + (c.ext ? " ext, " : ", ") +
                                  std::to_string(channels) + " ch, " + std::to_string(rate) + " Hz",
                              b, blocks[k % std::size(blocks)]);
                ++k;
            }
        }
    }
}

TEST_F(WavStreamTest, OddFilesGiveTheWholeFileReadersSamplesOrError) {
    auto raw = [](std::initializer_list<int> v) {
        Bytes b;
        for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
        return b;
    };
    // The claimed size may differ from the body, which is left alone.
    auto declared = [](Chunk c, std::uint32_t size, bool pad = true) {
        c.declared = size;
        c.pad = pad;
        return c;
    };
    auto cut = [](Chunk c, std::size_t n) {
        c.body.resize(n);
        return c;
    };
    // 5000 frames are more than one of the reader's blocks of 4096, so the odd layouts built on
    // this noise also cross a block border.
    const Bytes noise = random_frames(5000, 1, 16, false, 9);
    // Both readers judge each image, so no expected values are listed. In the three-channel case
    // 9999 bytes hold 1666 frames of 6 bytes, with 3 bytes left over. In the widest case a single
    // frame is 20000 * 4 = 80000 bytes, and 7 such frames at 44100 Hz give one sample (7 / 4,
    // rounded down). One sample at 8000 Hz also gives one, from 1.38.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"11 bytes", raw({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'})},
        {"not WAVE", riff({fmt(1, 1, 11025, 16), data(pcm16({1}))}, "AVI ")},
        {"header only", riff({})},
        {"no format", riff({data(pcm16({1, 2}))})},
        {"no data", riff({fmt(1, 1, 11025, 16), {"LIST", Bytes(4, 'q')}})},
        {"12 bits", riff({fmt(1, 1, 11025, 12), data(pcm16({1, 2}))})},
        {"rate 0", riff({fmt(1, 1, 0, 16), data(pcm16({1, 2}))})},
        {"rate 999", riff({fmt(1, 1, 999, 8), data(raw({1}))})},
        {"extensible cut before its sub-format", riff({cut(fmt_ext(1, 1, 11025, 16), 24), data(pcm16({1}))})},
        {"a huge chunk hides the rest",
         riff({declared({"LIST", Bytes(6, 'z')}, 0xFFFFFFFFu), fmt(1, 1, 11025, 16), data(pcm16({1}))})},
        {"odd chunks and pad bytes",
         riff({{"junk", raw({1, 2, 3})}, fmt(1, 1, 22050, 16), {"odd ", raw({9})}, data(noise)})},
        {"data first, LIST between", riff({data(noise), {"LIST", Bytes(4, 'y')}, fmt(1, 1, 8000, 16)})},
        {"a later data chunk replaces", riff({data(pcm16({1, 2})), fmt(1, 1, 44100, 16), data(noise)})},
        {"a later format replaces", riff({fmt(1, 1, 11025, 8), data(noise), fmt(1, 1, 48000, 16)})},
        {"data declared past the end", riff({fmt(1, 1, 16000, 16), declared(data(noise), 0xFFFFFFF0u)})},
        {"data cut to whole frames", riff({fmt(1, 3, 11025, 16), data(Bytes(noise.begin(), noise.end() - 1))})},
        {"never finished", riff({fmt(1, 1, 11025, 16), declared(data(noise), 0, false)})},
        {"less than one frame", riff({fmt(7, 2, 11025, 24), data(raw({1, 2, 3, 4, 5}))})},
        {"one sample, resampled", riff({fmt(1, 1, 8000, 16), data(pcm16({12345}))})},
        {"frames wider than a read block",
         riff({fmt(1, 20000, 44100, 32), data(random_frames(7, 20000, 32, false, 3))})},
        {"zero channels", riff({fmt(1, 0, 22050, 16), data(noise)})},
    };
    for (const auto& c : cases)
        for (std::size_t block : {1, 100, 5000})
            same_as_whole(c.name, c.bytes, block);

    const fs::path seeds = fs::path(ZEB_SOURCE_DIR) / "tests/fuzz/corpus/fuzz_read_wav";
    const fs::path findings = fs::path(ZEB_SOURCE_DIR) / "tests/wav/regressions";
    std::size_t seen = 0;
    for (const fs::path& dir : {seeds, findings}) {
        // Either folder may be absent; the count at the end makes sure that the loop has not run
        // on next to nothing.
        if (!fs::is_directory(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            const Bytes b{std::istreambuf_iterator<char>(in), {}};
            same_as_whole(e.path().filename().string(), b, 183);
            ++seen;
        }
    }
    EXPECT_GE(seen, 6u);
}

TEST_F(WavStreamTest, SeekGoesBackAndOn) {
    // 30000 frames at 44100 Hz become 7500 samples at 11025 Hz, so the reads up to 6000 below are
    // all full ones.
    const Bytes b = riff({fmt(1, 1, 44100, 16), data(random_frames(30000, 1, 16, false, 4))});
    const auto whole = parse_wav(b).value();
    auto s = WavStream::open(put("s.wav", b)).value();
    std::vector<float> buf(1000);
    ASSERT_EQ(s.read(buf).value(), 1000u);
    s.seek(0); // "Da capo"
    ASSERT_EQ(s.read(buf).value(), 1000u);
    EXPECT_EQ(std::vector<float>(whole.begin(), whole.begin() + 1000), buf);
    // Positions count output samples, not frames of the file: sample 5000 lies at frame 20000. The
    // jump skips 4000 samples that were never read.
    s.seek(5000);
    ASSERT_EQ(s.read(buf).value(), 1000u);
    EXPECT_EQ(std::vector<float>(whole.begin() + 5000, whole.begin() + 6000), buf);
    // A position past the end is pulled back to the size, and a read from there gives 0 samples,
    // not an error.
    s.seek(s.size() + 10);
    EXPECT_EQ(s.position(), s.size());
    EXPECT_EQ(s.read(buf).value(), 0u);
}

// The file source's reads: on, back to the start ("Da capo"), past the end,
// the same whether the samples come from disk or from memory.
TEST_F(WavStreamTest, FileAudioReadsFromAnyPosition) {
    // 40000 stereo frames at 22050 Hz give 20000 samples, the length that the read positions below
    // are chosen around.
    const Bytes b = riff({fmt(1, 2, 22050, 16), data(random_frames(40000, 2, 16, false, 8))});
    const auto whole = parse_wav(b).value();
    FileAudio on_disk(WavStream::open(put("f.wav", b)).value());
    FileAudio in_memory(whole);
    ASSERT_EQ(on_disk.size(), whole.size());
    ASSERT_EQ(in_memory.size(), whole.size());
    // The first three reads follow on from each other, the fourth goes back to the start. The last
    // three meet the end: 100 samples wanted at 19990 give 10, and at 20000 and 25000 there are
    // none.
    const struct {
        std::size_t pos, n;
    } reads[] = {{0, 183}, {183, 1470}, {1653, 2048}, {0, 183}, {10000, 5}, {19990, 100}, {20000, 10}, {25000, 1}};
    for (FileAudio* f : {&on_disk, &in_memory}) {
        for (const auto& r : reads) {
            SCOPED_TRACE(testing::Message() << (f == &on_disk ? "disk" : "memory") << " at " << r.pos);
            // 16-bit audio never leaves [-1, 1), so a place that was counted as read but not
            // filled still holds -9 and can't pass for a sample.
            std::vector<float> buf(r.n, -9.0f);
            auto got = f->read(r.pos, buf);
            ASSERT_TRUE(got.ok()) << got.error();
            // The inner min keeps the unsigned subtraction from wrapping when the position is past
            // the end: at 25000 it is 20000 - 20000 = 0.
            const std::size_t want = std::min(r.n, whole.size() - std::min(r.pos, whole.size()));
            ASSERT_EQ(got.value(), want);
            for (std::size_t i = 0; i < want; ++i)
                ASSERT_EQ(buf[i], whole[r.pos + i]) << i;
        }
    }
    EXPECT_TRUE(FileAudio().empty());
}

TEST_F(WavStreamTest, OnlyRegularFilesAreTaken) {
    // A FIFO with no writer: an open that waited for one would never return.
    // Endless devices: read whole, they would exhaust the memory.
    {
        const test::HangGuard guard(60);
        for (const fs::path& p : test::special_files(dir_)) {
            const auto got = WavStream::open(p);
            ASSERT_FALSE(got.ok()) << p;
            EXPECT_EQ(got.error(), "non è un file regolare") << p;
        }
    }

    // The system's own texts, as read_wav gives them.
    const auto folder = WavStream::open(dir_);
    // A folder keeps the system's text, although it is no regular file either.
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), std::strerror(EISDIR));
    const auto missing = WavStream::open(dir_ / "missing.wav");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), std::strerror(ENOENT));
}

TEST_F(WavStreamTest, AFileThatShrinksEndsWhereItEnds) {
    const Bytes b = riff({fmt(1, 1, 11025, 16), data(random_frames(20000, 1, 16, false, 6))});
    const fs::path p = put("shrink.wav", b);
    auto s = WavStream::open(p).value();
    std::vector<float> buf(100);
    // This read comes before the file is cut, so the stream has already settled on a length of
    // 20000.
    ASSERT_EQ(s.read(buf).value(), 100u);
    fs::resize_file(p, 44 + 2 * 10000); // 10000 samples left on disk
    // Starts at the 100 samples already taken, so that the sum can be compared with what is left
    // on disk.
    std::size_t total = 100;
    // Larger than the length first announced, so this one read runs into the new end: it gives the
    // remaining 9900 samples and no error.
    std::vector<float> big(50000);
    total += s.read(big).value();
    EXPECT_EQ(total, 10000u);
    // The size follows what was really found, so position and size agree again and the next read
    // gives 0.
    EXPECT_EQ(s.size(), 10000u);
    EXPECT_EQ(s.read(big).value(), 0u);
}

} // namespace
} // namespace zeb
