// One whole frame with a radio connected and polled: Hamlib's dummy behind a
// real rigctld on a free localhost port, the link's worker reading it about
// once a second beside the frames.
#include "ui_bench_fixture.h"

#include "radio/rig.h"
#include "support/rigctld.h"

#include <thread>

namespace {

using namespace zeb;
using namespace zeb::test;

void BM_UiFrameRigPolled(benchmark::State& state) {
    Rigctld rig;
    if (!rig.ok()) {
        state.SkipWithError(rig.error().c_str());
        return;
    }
    const std::unique_ptr<RigDriver> driver = make_hamlib_driver();
    Settings s;
    s.rig_model = 2;
    s.rig_port = rig.address();
    UiBench b(s, driver.get());
    b.app->set_source(Source::Demo);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!b.app->radio.connected() && std::chrono::steady_clock::now() < deadline) {
        b.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!b.app->radio.connected()) {
        state.SkipWithError("the radio did not answer");
        return;
    }
    b.run(state, 600);
    state.counters["readings"] = static_cast<double>(b.app->radio.state().readings);
}
// Two seconds a repetition, so that the worker reads the radio during the frames.
BENCHMARK(BM_UiFrameRigPolled)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
