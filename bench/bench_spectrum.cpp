// Spectrum analyser speed: samples per second and the multiple of real time
// (11025 samples/s) on one core.
#include "spectrum/spectrum.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace {

std::vector<float> test_signal(std::size_t n) {
    std::mt19937 rng(1);
    std::normal_distribution<float> noise(0.0f, 0.05f);
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / 11025.0;
        x[i] = float(0.3 * std::sin(2 * std::numbers::pi * 2125.0 * t) +
                     0.3 * std::sin(2 * std::numbers::pi * 2295.0 * t)) +
               noise(rng);
    }
    return x;
}

void real_time(benchmark::State& state, std::size_t samples_per_iteration) {
    const auto samples = double(state.iterations()) * double(samples_per_iteration);
    state.SetItemsProcessed(static_cast<std::int64_t>(samples));
    state.counters["x_realtime"] =
        benchmark::Counter(samples / 11025.0, benchmark::Counter::kIsRate);
}

void BM_SpectrumPush(benchmark::State& state) {
    const auto x = test_signal(11025);
    zeb::Spectrum s;
    for (auto _ : state) {
        for (float v : x)
            benchmark::DoNotOptimize(s.push(v));
        s.clear_rows(); // as the receive pipeline does after each block
    }
    real_time(state, x.size());
}
BENCHMARK(BM_SpectrumPush);

// The AFC's search: one call per row over +-300 Hz.
void BM_SpectrumBestPair(benchmark::State& state) {
    zeb::Spectrum s;
    for (float v : test_signal(8192))
        s.push(v);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.best_pair(1825, 2425, 170));
}
BENCHMARK(BM_SpectrumBestPair);

} // namespace
