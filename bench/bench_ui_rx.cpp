// One whole frame (RttyApp::update, headless) with a full receive text view:
// 400 lines on screen, every word tested for a call sign and, in contest
// mode, for a serial number.
#include "ui_bench_fixture.h"

#include <string>

namespace {

using namespace zeb;
using namespace zeb::test;

void fill_text(RttyApp& app) {
    static const char* const words[] = {"CQ",     "TEST", "DE",  "IK2ABC", "599-001", "5NN",  "TU",  "UR",
                                        "012-013", "QRZ?", "DL1XYZ/P", "PSE", "K",  "RST", "EE5EE", "NR",
                                        "QPP",    "73",   "GL",  "F5ZZZ",  "BK",    "ES",   "HW?", "SK"};
    app.rx_text.lines.assign(1, Line{});
    std::size_t k = 0;
    for (int line = 0; line < 450; ++line) {
        std::string text;
        while (text.size() < 68) {
            text += words[k++ % std::size(words)];
            text += ' ';
        }
        push_text(app.rx_text.lines, line % 7 == 3 ? Kind::Tx : Kind::Rx, text);
        new_line(app.rx_text.lines);
    }
}

void run(benchmark::State& state, const char* search) {
    Settings s;
    s.contest_mode = true;
    UiBench b(s);
    fill_text(*b.app);
    b.app->rx_text.search = search;
    b.run(state, 10);
}

void BM_UiFrameRxText(benchmark::State& state) { run(state, ""); }
void BM_UiFrameRxTextSearch(benchmark::State& state) { run(state, "abc"); }

BENCHMARK(BM_UiFrameRxText)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_UiFrameRxTextSearch)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
