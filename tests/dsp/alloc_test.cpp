// The per-sample paths allocate nothing. This binary counts every global
// operator new, so it is kept apart from the other dsp tests.
#include "dsp/demodulator.h"
#include "dsp/modulator.h"
#include "dsp/sensitive_demodulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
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
        for (int i = 0; i < 5 * static_cast<int>(SAMPLE_RATE); ++i)
            d.process(0.5 * m.next(), out);
        EXPECT_EQ(allocations.load(), before) << "bpf " << bpf;
        EXPECT_GT(out.size(), 0u) << "the signal was decoded, so the framer ran";
    }
}

TEST(NoAllocation, SensitiveDemodulatorPerSample) {
    SensitiveDemodulator d{DemodSettings{}};
    Modulator m;
    m.start();
    m.queue_text("CQ CQ DE IZ0ABC 599 001 73\n");
    std::vector<char32_t> out;
    out.reserve(1000);
    const long before = allocations.load();
    for (int i = 0; i < 5 * static_cast<int>(SAMPLE_RATE); ++i)
        d.process(0.5 * m.next(), out);
    DemodSettings moved;
    moved.mark = 2130; // as AFC applies it
    d.apply(moved);
    for (int i = 0; i < static_cast<int>(SAMPLE_RATE); ++i)
        d.process(0.5 * m.next(), out);
    EXPECT_EQ(allocations.load(), before);
    EXPECT_GT(out.size(), 10u) << "the signal was decoded, so frames were taken";
}

// How a transmission feeds the modulator: one character whenever less than
// one character is queued. After the first, nothing allocates.
TEST(NoAllocation, QueueingOneCharacterAtATime) {
    Modulator m;
    m.start();
    m.queue_text("1"); // FIGS and a code: the code list reaches its largest size
    const std::string text = "CQ CQ DE IZ0ABC 599 001 73 \xC3\xA0 1/2 ?\n";
    const long before = allocations.load();
    std::size_t next = 0;
    double acc = 0;
    for (int i = 0; i < 60 * static_cast<int>(SAMPLE_RATE) && next < text.size(); ++i) {
        if (m.bits.size() < 7) {
            std::size_t len = 1;
            while (next + len < text.size() && (text[next + len] & 0xC0) == 0x80)
                ++len;
            m.queue_text(std::string_view(text).substr(next, len));
            next += len;
        }
        acc += m.next();
    }
    EXPECT_EQ(allocations.load(), before);
    EXPECT_EQ(next, text.size());
    EXPECT_TRUE(std::isfinite(acc));
}

} // namespace
} // namespace zeb
