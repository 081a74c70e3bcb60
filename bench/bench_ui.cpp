// One whole frame of the program (RttyApp::update) in the headless ImGui
// context: every area drawn, the floating windows open, demo audio decoded.
#include "app/rtty_app.h"
#include "support/headless.h"

#include <benchmark/benchmark.h>

#include <memory>

// The benchmark program builds only bench/bench_*.cpp; the harness comes in
// here (and only here: other benchmark files include its header).
#include "support/headless.cpp"

namespace {

using namespace zeb;
using namespace zeb::test;

void BM_UiFrame(benchmark::State& state) {
    ScopedDataDir dir;
    HeadlessPlatform hp;
    Headless h;
    LaunchOptions launch;
    launch.no_files = true;
    auto app = std::make_unique<RttyApp>(hp.platform(), launch, Settings{});
    app->setup_ui();
    app->show_settings = app->show_log = app->show_guide = true;
    app->set_source(Source::Demo);
    const auto draw = [&] { app->update(); };
    // Fill the waterfall and the text view first.
    for (int i = 0; i < 600; ++i) {
        hp.fakes.clock.advance(1.0 / 60.0);
        h.frame(draw);
    }
    for (auto _ : state) {
        hp.fakes.clock.advance(1.0 / 60.0);
        h.frame(draw);
    }
    state.counters["lines"] = static_cast<double>(app->lines.size());
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
