#pragma once
// What the whole-frame benchmarks share: RttyApp with its UI set up in the
// headless ImGui context, on fakes and a temporary data folder, stepped one
// frame of 1/60 s at a time.
#include "app/model/rtty_app.h"
#include "app/ui/main_window.h"
#include "support/headless.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

namespace zeb::test {

struct UiBench {
    ScopedDataDir dir;
    HeadlessPlatform hp;
    Headless h{ImVec2(1360, 860), false}; // records nothing: frames as the program draws them
    std::unique_ptr<RttyApp> app;

    // `rigs`: a radio driver for settings that name a radio.
    explicit UiBench(const Settings& settings = Settings{}, RigDriver* rigs = nullptr) {
        Platform p = hp.platform();
        p.rigs = rigs;
        app = std::make_unique<RttyApp>(p, LaunchOptions{}, settings);
        zeb::ui::setup(*app);
        // Anti-aliased as in the window (the harness turns it off for tests).
        ImGui::GetStyle().AntiAliasedLines = true;
        ImGui::GetStyle().AntiAliasedFill = true;
    }

    void frame() {
        hp.fakes.clock.advance(1.0 / 60.0);
        h.frame(draw_);
    }

    // `warm_up` frames first, then one frame per iteration.
    void run(benchmark::State& state, int warm_up) {
        for (int i = 0; i < warm_up; ++i) frame();
        for (auto _ : state) frame();
        state.counters["lines"] = static_cast<double>(app->rx_text.lines.size());
    }

  private:
    const std::function<void()> draw_ = [this] { zeb::ui::frame(*app); };
};

} // namespace zeb::test
