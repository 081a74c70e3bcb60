/*
 * Checks the 44-byte header byte by byte, then drives WavWriter through whole recordings and looks
 * at the files it leaves. A writer puts down a header declaring no data when it is created,
 * appends 16-bit samples with each write, and fills in the real sizes only in finish. Most tests
 * therefore compare the raw bytes with header(n) and also read the file back with read_wav. Write
 * failures are provoked with a limit on file size, and the limit of the header itself by setting
 * the sample count directly.
 */
#include "wav/wav.h"

#include "platform/ports/files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "support/test_os.h"

#ifndef _WIN32
#include <sys/resource.h>
#endif

namespace zeb {

// Puts a writer near its size limit without writing gigabytes.
struct WavWriterTestAccess {
    // Moves only the counter; the file keeps its few bytes, so its header will later claim far
    // more than it holds.
    static void set_samples(WavWriter& w, std::uint32_t n) { w.samples_ = n; }
};

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t le32(const std::uint8_t* p) {
    // The top byte is widened before its shift, since 0x80 or more moved up by 24 bits doesn't fit
    // a signed int; the lower three bytes do.
    return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}

TEST(WavHeader, EmptyRecordingBytes) {
    // The RIFF size is 36, the 44 bytes less the 8 of the first id and size. 0x2B11 is 11025 Hz,
    // and 0x5622 is 22050 bytes per second, at 2 bytes for each mono 16-bit sample.
    const std::uint8_t want[44] = {'R', 'I', 'F',  'F',  36,  0,   0,    0,    'W', 'A', 'V',
                                   'E', 'f', 'm',  't',  ' ', 16,  0,    0,    0,   1,   0,
                                   1,   0,   0x11, 0x2B, 0,   0,   0x22, 0x56, 0,   0,   2,
                                   0,   16,  0,    'd',  'a', 't', 'a',  0,    0,   0,   0};
    const auto h = header(0);
    EXPECT_TRUE(std::equal(h.begin(), h.end(), std::begin(want)));
}

TEST(WavHeader, SizesWrapInThirtyTwoBits) {
    struct Case {
        std::uint32_t n, riff, data;
    };
    // The data size is 2n and the RIFF size 2n + 36, both modulo 2^32. At MAX_SAMPLES the RIFF
    // size is 0xFFFFFFFE, so one sample more would wrap it. At 0x80000000, 2n is exactly 2^32 and
    // leaves 0 and 36.
    const Case cases[] = {
        {1, 38, 2},
        {1000, 2036, 2000},
        {WavWriter::MAX_SAMPLES, 0xFFFFFFFEu, 0xFFFFFFDAu},
        {0x80000000u, 36, 0},
        {0xFFFFFFFFu, 34, 0xFFFFFFFEu},
    };
    const auto empty = header(0);
    for (const auto& c : cases) {
        const auto h = header(c.n);
        EXPECT_EQ(le32(&h[4]), c.riff) << c.n;
        EXPECT_EQ(le32(&h[40]), c.data) << c.n;
        // Everything else is the fixed format.
        EXPECT_TRUE(std::equal(h.begin() + 8, h.begin() + 40, empty.begin() + 8)) << c.n;
    }
}

class WavWriterTest : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zeb-wav-write-" + std::to_string(::getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Reads the file as it stands on disk, independently of the WAV reader, so sizes and leftovers
    // can be checked too.
    static Bytes bytes_of(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    WavWriter make(const std::filesystem::path& p) {
        auto w = WavWriter::create(p);
        if (!w.ok()) ADD_FAILURE() << w.error();
        return std::move(w).value();
    }
    std::filesystem::path dir_;
};

TEST_F(WavWriterTest, FinishedRecordingReadsBackTruncatedTo16Bits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Sample {
        float x;
        int pcm; // trunc(clamp(x) * 32767)
    };
    // The product is cut towards zero, not rounded: 0.5 * 32767 = 16383.5 gives 16383, and 0.99999
    // gives 32766. Values beyond full scale are clamped first, so -2.0 ends at -32767 and not at
    // -32768. NaN becomes silence.
    const Sample table[] = {
        {0.0f, 0},       {0.5f, 16383},    {-0.5f, -16383}, {0.25f, 8191},     {1.0f, 32767},
        {-1.0f, -32767}, {1.5f, 32767},    {-2.0f, -32767}, {0.99999f, 32766}, {3e-5f, 0},
        {-3e-5f, 0},     {-0.75f, -24575}, {nan, 0},
    };
    std::vector<float> in;
    std::vector<int> want;
    for (int rep = 0; rep < 3; ++rep) {
        for (const auto& s : table) {
            in.push_back(s.x);
            want.push_back(s.pcm);
        }
    }
    const auto path = dir_ / "rec.wav";
    auto w = make(path);
    // Uneven blocks, an empty one among them.
    const std::size_t cuts[] = {0, 5, 5, 17, in.size()};
    // The 39 samples go out as blocks of 5, 0, 12 and 22; the empty one must be accepted and
    // change nothing.
    for (std::size_t i = 0; i + 1 < std::size(cuts); ++i) {
        const std::span<const float> block(in.data() + cuts[i], cuts[i + 1] - cuts[i]);
        EXPECT_EQ(w.write(block), block.size());
    }
    EXPECT_EQ(w.samples(), in.size());
    w.finish();

    const Bytes file = bytes_of(path);
    ASSERT_EQ(file.size(), 44 + 2 * in.size());
    const auto h = header(std::uint32_t(in.size()));
    // The header written at creation said 0 samples, so a match here shows that finish went back
    // and replaced it.
    EXPECT_TRUE(std::equal(h.begin(), h.end(), file.begin()));
    const auto back = read_wav(path);
    ASSERT_TRUE(back.ok()) << back.error();
    ASSERT_EQ(back.value().size(), want.size());
    // Writing multiplies by 32767 but reading divides by 32768, so 1.0 comes back as 32767 /
    // 32768.
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(back.value()[i], float(want[i]) / 32768.0f) << i;
}

TEST_F(WavWriterTest, UnfinishedRecordingDeclaresNoData) {
    const auto path = dir_ / "cut.wav";
    {
        // The writer lives in this inner block so that its file is closed before it is read. The
        // 600 samples are on disk, 1200 bytes, but the header still says 0, so the reader finds a
        // valid, empty recording.
        auto w = make(path);
        const std::vector<float> block(300, 0.3f);
        w.write(block);
        w.write(block);
    } // dropped without finish
    const Bytes file = bytes_of(path);
    ASSERT_EQ(file.size(), 44u + 1200u);
    const auto h = header(0);
    EXPECT_TRUE(std::equal(h.begin(), h.end(), file.begin()));
    const auto back = read_wav(path);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_TRUE(back.value().empty());
}

TEST_F(WavWriterTest, CreateReplacesAnExistingFile) {
    const auto path = dir_ / "old.wav";
    std::ofstream(path) << std::string(5000, 'x');
    auto w = make(path);
    // Nothing of the 5000 old bytes is left, and the header is already on disk while the writer is
    // still open and has taken no samples.
    EXPECT_EQ(bytes_of(path).size(), 44u);
}

TEST_F(WavWriterTest, CreateFailuresGiveTheSystemsText) {
    const auto missing = WavWriter::create(dir_ / "no-such-folder" / "a.wav");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), std::strerror(ENOENT));

    // The skip ends the test here, but the check of the missing folder has already run.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    // A device is no file to record into: refused before anything is written.
    const auto full = WavWriter::create("/dev/full");
    ASSERT_FALSE(full.ok());
    EXPECT_EQ(full.error(), NOT_REGULAR_TEXT);
}

#ifndef _WIN32 // file size limits (RLIMIT_FSIZE) are POSIX
// Lets a test make writes fail: the file may grow to `limit` bytes only.
class FileSizeLimit {
  public:
    // Exceeding the limit raises SIGXFSZ, which by default ends the process; ignored, it lets the
    // write fail with EFBIG. The limit holds for the whole process, so an object of this class
    // should live only around the writes it is meant for.
    explicit FileSizeLimit(rlim_t limit) {
        old_handler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        set(limit);
    }
    // The limit goes back before the signal handler, so at no moment can the lowered limit meet
    // the default action.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, old_handler_);
    }
    void set(rlim_t limit) {
        // Starts from the saved limits and changes only the soft one. The hard limit stays, so the
        // soft one can be raised again without special rights.
        rlimit r = old_;
        r.rlim_cur = limit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &r), 0);
    }
    void lift() { setrlimit(RLIMIT_FSIZE, &old_); }

  private:
    rlimit old_{};
    void (*old_handler_)(int) = SIG_DFL;
};

// The header write itself fails: the system's text, and no writer.
TEST_F(WavWriterTest, AFailedHeaderWriteGivesTheSystemsText) {
    // Ten bytes are less than the 44 of the header, so creation itself can't complete.
    FileSizeLimit limit(10);
    const auto r = WavWriter::create(dir_ / "corta.wav");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), std::strerror(EFBIG));
}

TEST_F(WavWriterTest, FailedBlocksAreNotCountedAndLeaveNoTrace) {
    const auto path = dir_ / "full.wav";
    auto w = make(path);
    std::vector<float> a(100), b(50), c(10);
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = float(i) / 128.0f;
    for (std::size_t i = 0; i < b.size(); ++i)
        b[i] = -0.9f;
    for (std::size_t i = 0; i < c.size(); ++i)
        c[i] = -float(i) / 16.0f;
    {
        // Room for block a and one byte more: block b is written in part.
        FileSizeLimit limit(44 + 2 * a.size() + 1);
        EXPECT_EQ(w.write(a), a.size());
        EXPECT_EQ(w.samples(), a.size());
        // The return value counts the samples taken, not those stored. The loss shows only in
        // samples(), which stays at 100 although 50 more were accepted.
        EXPECT_EQ(w.write(b), b.size()); // taken, but the write fails
        EXPECT_EQ(w.samples(), a.size());
        limit.lift();
        // One byte of b has reached the file at offset 244. This block must start at that same
        // offset and cover it, or all later samples would be shifted by a byte.
        EXPECT_EQ(w.write(c), c.size());
        // The last block fails too: its start must not stay behind the data.
        limit.set(44 + 2 * (a.size() + c.size()) + 3);
        // Three bytes of this block fit after offset 264, and no later write covers them, so the
        // writer has to remove them itself.
        w.write(b);
    }
    EXPECT_EQ(w.samples(), a.size() + c.size());
    w.finish();

    // The good blocks follow each other and nothing of b is left.
    EXPECT_EQ(bytes_of(path).size(), 44 + 2 * (a.size() + c.size()));
    const auto back = read_wav(path);
    ASSERT_TRUE(back.ok()) << back.error();
    std::vector<float> want;
    // The writer's own formula without the clamp, which isn't needed: the values run from -0.5625
    // to about 0.77.
    for (float x : a)
        want.push_back(float(int(x * 32767.0f)) / 32768.0f);
    for (float x : c)
        want.push_back(float(int(x * 32767.0f)) / 32768.0f);
    EXPECT_EQ(back.value(), want);
}

#endif

TEST_F(WavWriterTest, StopsTakingSamplesAtTheHeaderLimit) {
    const auto path = dir_ / "long.wav";
    auto w = make(path);
    // Leaves room for three samples, so a block of ten is taken in part and the next one not at
    // all.
    WavWriterTestAccess::set_samples(w, WavWriter::MAX_SAMPLES - 3);
    EXPECT_FALSE(w.full());
    const std::vector<float> block(10, 0.5f);
    EXPECT_EQ(w.write(block), 3u);
    EXPECT_EQ(w.samples(), WavWriter::MAX_SAMPLES);
    EXPECT_TRUE(w.full());
    EXPECT_EQ(w.write(block), 0u);
    EXPECT_EQ(w.samples(), WavWriter::MAX_SAMPLES);
    w.finish();
    // Only the three samples that fitted reached the file.
    const Bytes file = bytes_of(path);
    ASSERT_EQ(file.size(), 44u + 6u);
    // The count, not the file's length, goes into the header, so it declares MAX_SAMPLES over 6
    // bytes of audio.
    const auto h = header(WavWriter::MAX_SAMPLES);
    EXPECT_TRUE(std::equal(h.begin(), h.end(), file.begin()));
}

TEST_F(WavWriterTest, MovingHandsOverTheFile) {
    const auto first = dir_ / "first.wav";
    const auto second = dir_ / "second.wav";
    const std::vector<float> block(20, 0.25f);
    if (!test::open_file_count()) GTEST_SKIP() << "no count of open files here";
    // Counted before any writer exists, so the later checks measure only the files the writers
    // hold.
    const std::size_t files_before = *test::open_file_count();
    {
        auto a = make(first);
        a.write(block);
        WavWriter b = std::move(a);
        EXPECT_EQ(b.samples(), 20u);
        EXPECT_EQ(a.write(block), 0u); // NOLINT: a moved-from writer takes nothing
        // finish on a moved-from writer must do nothing: the file now belongs to b, which goes on
        // writing to it below.
        a.finish();
        b.write(block);

        // Assigning over a writer closes its file unfinished.
        b = make(second);
        // Two files are open while the new writer is being made; after the assignment only the
        // second may remain.
        EXPECT_EQ(test::open_file_count(), files_before + 1);
        b.write(block);
        b.finish();
        // finish closes the file at once, without waiting for the writer to be destroyed.
        EXPECT_EQ(test::open_file_count(), files_before);
    }

    const auto r1 = read_wav(first);
    const auto r2 = read_wav(second);
    ASSERT_TRUE(r1.ok() && r2.ok());
    // Both blocks of 20 samples are in the first file, 80 bytes, but its writer was replaced
    // before finish, so the header still declares none.
    EXPECT_TRUE(r1.value().empty());
    EXPECT_EQ(bytes_of(first).size(), 44u + 80u);
    EXPECT_EQ(r2.value().size(), 20u);
}

} // namespace
} // namespace zeb
