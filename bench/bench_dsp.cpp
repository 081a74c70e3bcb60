// Throughput of the signal core on one core: samples per second and the
// multiple of real time at 11025 samples per second.
#include "dsp/demodulator.h"
#include "dsp/modulator.h"
#include "dsp/sensitive_demodulator.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <vector>

namespace {

using namespace zeb;

// Twenty seconds of RTTY in mild noise, made once: what a receiver spends its time on.
const std::vector<double>& rtty_signal() {
    // Built on the first call and then shared. The benchmarks fetch it before their timed loop, so
    // making the signal is not measured.
    static const std::vector<double> sig = [] {
        Modulator m;
        m.start();
        m.queue_text("CQ CQ CQ DE IZ0ABC IZ0ABC K\nRST 599 001 TU 73 (QRZ?)\n");
        // The fixed seed gives each run the same noise, which keeps results comparable.
        std::mt19937 rng(7);
        std::normal_distribution<double> noise(0.0, 0.05);
        std::vector<double> v(20 * SAMPLE_RATE);
        for (double& x : v)
            x = 0.5 * m.next() + noise(rng);
        return v;
    }();
    return sig;
}

void report(benchmark::State& state, std::size_t per_iteration) {
    const auto items =
        static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(per_iteration);
    state.SetItemsProcessed(items);
    // kIsRate divides the value by the measured time. 100 iterations of 20 s of audio are 2000 s,
    // and if they take 2 s the counter shows 1000.
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(items) / SAMPLE_RATE, benchmark::Counter::kIsRate);
}

void demodulate(benchmark::State& state, bool bpf) {
    const std::vector<double>& sig = rtty_signal();
    DemodSettings s;
    s.bpf = bpf;
    // One demodulator serves all iterations, so its construction stays out of the timing.
    Demodulator d(s);
    std::vector<char32_t> out;
    // Reserved up front, and clear() keeps the capacity, so the loop seldom or never pays for
    // growing the buffer.
    out.reserve(4096);
    for (auto _ : state) {
        for (double x : sig)
            d.process(x, out);
        // Makes the decoded output count as used, so the compiler cannot drop the work that
        // produced it.
        benchmark::DoNotOptimize(out.data());
        out.clear();
    }
    report(state, sig.size());
}

void BM_DemodulatorProcess(benchmark::State& state) {
    demodulate(state, false);
}
void BM_DemodulatorProcessBpf(benchmark::State& state) {
    demodulate(state, true);
}

void BM_SensitiveDemodulatorProcess(benchmark::State& state) {
    const std::vector<double>& sig = rtty_signal();
    // Default settings and the same signal as the standard detector, so the two rates can be
    // compared directly.
    SensitiveDemodulator d{DemodSettings{}};
    std::vector<char32_t> out;
    out.reserve(4096);
    for (auto _ : state) {
        for (double x : sig)
            d.process(x, out);
        benchmark::DoNotOptimize(out.data());
        out.clear();
    }
    report(state, sig.size());
}

void BM_ModulatorNext(benchmark::State& state) {
    Modulator m;
    m.start();
    m.queue_text("CQ CQ DE IZ0ABC 599 73\n");
    // One iteration is a second of audio at the rate given above.
    constexpr std::size_t block = 11025;
    for (auto _ : state) {
        double acc = 0;
        for (std::size_t i = 0; i < block; ++i)
            acc += m.next();
        // The sum exists only to give the samples a use; without it the calls to next() could be
        // optimised away.
        benchmark::DoNotOptimize(acc);
    }
    report(state, block);
}

BENCHMARK(BM_DemodulatorProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DemodulatorProcessBpf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SensitiveDemodulatorProcess)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModulatorNext)->Unit(benchmark::kMicrosecond);

} // namespace
