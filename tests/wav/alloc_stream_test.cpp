// WavStream's memory does not grow with the file, its reads allocate
// nothing, and a failed allocation is an error text, not the end of the
// program. This binary counts every global operator new.
#include "wav/wav_fixture.h"
#include "wav/wav_stream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include <unistd.h>

namespace {
std::atomic<long> allocations{0};
std::atomic<long> allocated_bytes{0};
// When set, every allocation of a buffer (4 kB or more) fails.
std::atomic<bool> refuse{false};
} // namespace

void* operator new(std::size_t n) {
    if (n >= 4096 && refuse.load(std::memory_order_relaxed)) throw std::bad_alloc();
    allocations.fetch_add(1, std::memory_order_relaxed);
    allocated_bytes.fetch_add(static_cast<long>(n), std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace zeb {
namespace {

namespace fs = std::filesystem;

// An 8-bit 1 kHz recording of `bytes` bytes, its audio a hole in the file:
// read whole and up-sampled, a gigabyte of it would need some 44 GB.
fs::path sparse_recording(const fs::path& p, std::uint64_t bytes) {
    const test::Bytes head = test::riff({test::fmt(1, 1, 1000, 8), {"data", {}, 0xFFFFFFF0u, false}});
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
    fs::resize_file(p, bytes);
    return p;
}

TEST(WavStreamMemory, TheSameForAnyLengthAndNothingPerRead) {
    const fs::path dir = fs::temp_directory_path() / ("zeb-wav-alloc-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    long opened_with[2] = {};
    const std::uint64_t sizes[] = {100'000, 1'000'000'000};
    for (int k = 0; k < 2; ++k) {
        const fs::path p = sparse_recording(dir / ("r" + std::to_string(k) + ".wav"), sizes[k]);
        const long before = allocated_bytes.load();
        auto s = WavStream::open(p);
        opened_with[k] = allocated_bytes.load() - before;
        ASSERT_TRUE(s.ok()) << s.error();
        EXPECT_EQ(s.value().size(), (sizes[k] - 44) * 11025 / 1000);

        std::vector<float> block(183);
        const long calls = allocations.load();
        for (int i = 0; i < 5000; ++i) {
            auto n = s.value().read(block);
            ASSERT_TRUE(n.ok()) << n.error();
            ASSERT_EQ(n.value(), block.size());
        }
        EXPECT_EQ(allocations.load(), calls) << "a read allocated";
        EXPECT_EQ(block[100], -1.0f); // the hole reads as zero bytes
    }
    EXPECT_EQ(opened_with[0], opened_with[1]);
    EXPECT_LT(opened_with[1], 1 << 20);
    fs::remove_all(dir);
}

TEST(WavStreamMemory, NoMemoryIsAnErrorText) {
    const fs::path dir = fs::temp_directory_path() / ("zeb-wav-noalloc-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path p = sparse_recording(dir / "r.wav", 10'000);
    refuse = true;
    auto s = WavStream::open(p);
    refuse = false;
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error(), "memoria insufficiente");
    fs::remove_all(dir);
}

} // namespace
} // namespace zeb
