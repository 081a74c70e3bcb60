// One whole frame of the program (RttyApp::update) in the headless ImGui
// context: every area drawn, the floating windows open, demo audio decoded.
#include "ui_bench_fixture.h"

// The benchmark program builds only bench/bench_*.cpp; the harness comes in
// here (and only here: other benchmark files include its header).
#include "support/headless.cpp"
#include "support/items.cpp"

namespace {

using namespace zeb;
using namespace zeb::test;

void BM_UiFrame(benchmark::State& state) {
    UiBench b;
    b.app->settings_window.open = b.app->log_window.open = b.app->guide_window.open = true;
    b.app->set_source(Source::Demo);
    // Fill the waterfall and the text view first.
    b.run(state, 600);
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
