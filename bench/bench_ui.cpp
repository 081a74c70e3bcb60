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

// The same with the band decoder on (its thread decodes beside the frame)
// and its list open: what the frame itself pays for it.
void BM_UiFrameBand(benchmark::State& state) {
    Settings s;
    s.band_decoder = true;
    UiBench b(s);
    b.app->settings_window.open = b.app->log_window.open = b.app->guide_window.open = true;
    b.app->band.window.open = true;
    b.app->set_source(Source::Demo);
    b.run(state, 600);
    state.counters["channels"] = b.app->band.view() ? static_cast<double>(b.app->band.view()->channels.size()) : 0;
}
BENCHMARK(BM_UiFrameBand)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same with a transmission running: the sound card plays a frame's worth
// (183 samples) between frames, so every frame tops the playback queue up,
// feeds characters into the modulator and echoes them.
void BM_UiFrameTransmitting(benchmark::State& state) {
    UiBench b;
    b.app->settings_window.open = b.app->log_window.open = b.app->guide_window.open = true;
    b.app->start_tx();
    FakePlayback* out = b.hp.fakes.audio.last_output;
    if (!b.app->tx.transmitting || !out) {
        state.SkipWithError("the transmission did not start");
        return;
    }
    const std::u32string text = U"CQ CQ CQ DE IZ0ABC IZ0ABC IZ0ABC PSE K\n";
    auto one = [&] {
        while (b.app->tx.tx_queue.size() < 100) b.app->tx.tx_queue.insert(b.app->tx.tx_queue.end(), text.begin(), text.end());
        b.frame();
        out->play(183);
        out->heard.clear();
    };
    for (int i = 0; i < 600; ++i) one(); // the text view fills with the echo
    for (auto _ : state) one();
    state.counters["lines"] = static_cast<double>(b.app->rx_text.lines.size());
}
BENCHMARK(BM_UiFrameTransmitting)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
