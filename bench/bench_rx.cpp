// The whole receive path: process_block with the default settings (AFC on,
// squelch, timestamps), the text view's lines and the waterfall rows.
// The "x_realtime" counter is seconds of audio decoded per second of CPU.
#include "app/model/rtty_app.h"
#include "support/fakes.h"
#include "support/temp_data.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using zeb::test::FakePlatform;

// A minute of busy RTTY traffic with some noise, as the demo sends it.
const std::vector<float>& traffic() {
    static const std::vector<float> s = [] {
        zeb::Modulator m;
        m.mark = 2131;
        m.start();
        const char* texts[] = {
            "CQ CQ CQ DE Q0DEMO Q0DEMO Q0DEMO PSE K\n",
            "Q9TEST DE Q0DEMO GM ES TNX FER CALL\nUR RST 599 599 NAME ORSO QTH ROMA\n",
            "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789\n",
        };
        std::mt19937 rng(42);
        std::normal_distribution<double> g(0.0, 1.0);
        std::vector<float> out(60 * zeb::SAMPLE_RATE);
        std::size_t t = 0;
        for (auto& x : out) {
            if (m.bits.size() < 7) m.queue_text(texts[t++ % 3]);
            x = static_cast<float>(0.35 * m.next() + 0.35 * 0.25 * g(rng));
        }
        return out;
    }();
    return s;
}

void run(benchmark::State& state, std::size_t block, zeb::Decoder decoder = zeb::Decoder::Standard) {
    zeb::test::ScopedDataDir data; // away from the operator's files
    FakePlatform fp;
    zeb::Settings settings;
    settings.decoder = decoder;
    auto app = std::make_unique<zeb::RttyApp>(fp.platform(), zeb::LaunchOptions{}, settings);
    const auto& s = traffic();
    for (auto _ : state) {
        for (std::size_t i = 0; i < s.size(); i += block) {
            const std::span<const float> b(s.data() + i, std::min(block, s.size() - i));
            app->receive_block(b);
        }
        benchmark::DoNotOptimize(app->rx_text.lines.back());
        benchmark::DoNotOptimize(app->receiver.wf_image.data());
    }
    const double n = static_cast<double>(state.iterations()) * static_cast<double>(s.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(n));
    state.counters["x_realtime"] = benchmark::Counter(n / zeb::SAMPLE_RATE, benchmark::Counter::kIsRate);
    state.counters["lines"] = static_cast<double>(app->rx_text.lines.size());
}

// Blocks of 2048 samples, as a file or a backlog arrives.
void BM_ReceivePath_Block2048(benchmark::State& state) { run(state, 2048); }
// One frame's worth at 60 frames per second, as the sound card arrives.
void BM_ReceivePath_Frame183(benchmark::State& state) { run(state, 183); }
// The same two with the high-sensitivity detector in place of the standard one.
void BM_ReceivePath_Sensitive_Block2048(benchmark::State& state) { run(state, 2048, zeb::Decoder::Sensitive); }
void BM_ReceivePath_Sensitive_Frame183(benchmark::State& state) { run(state, 183, zeb::Decoder::Sensitive); }

BENCHMARK(BM_ReceivePath_Block2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivePath_Frame183)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivePath_Sensitive_Block2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivePath_Sensitive_Frame183)->Unit(benchmark::kMillisecond);

} // namespace
