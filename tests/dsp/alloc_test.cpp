// The per-sample paths allocate nothing. This binary counts every global
// operator new, so it is kept apart from the other dsp tests.
#include "dsp/demodulator.h"
#include "dsp/modulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace zeb {
namespace {

TEST(NoAllocation, ModulatorAndDemodulatorPerSample) {
    for (bool bpf : {false, true}) {
        DemodSettings s;
        s.bpf = bpf;
        Demodulator d(s);
        Modulator m;
        m.start();
        m.queue_text("CQ CQ DE IZ0ABC 599 001 73\n");
        std::vector<char32_t> out;
        out.reserve(1000); // the caller's list has room: appending is free too

        const long before = allocations.load();
        for (int i = 0; i < 5 * static_cast<int>(SAMPLE_RATE); ++i) d.process(0.5 * m.next(), out);
        EXPECT_EQ(allocations.load(), before) << "bpf " << bpf;
        EXPECT_GT(out.size(), 0u) << "the signal was decoded, so the framer ran";
    }
}

} // namespace
} // namespace zeb
