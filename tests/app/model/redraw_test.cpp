// When the window is drawn: frames counted over loop turns of a made-up
// clock, on a silent sound card, on the demo, while transmitting, after input.
#include "app/app_env.h"

#include "app/model/redraw.h"

#include <gtest/gtest.h>

namespace zeb::test {
namespace {

constexpr int TURNS_PER_SECOND = 60;

struct Loop {
    FakePlatform fake;
    ScopedDataDir dir;
    std::unique_ptr<RttyApp> app;
    RedrawWatch redraw;
    std::size_t turn_ = 0;

    explicit Loop(LaunchOptions launch = {}) {
        app = std::make_unique<RttyApp>(fake.platform(), std::move(launch), station());
    }
    // Turns of the frame loop at 60 a second; `feed` puts what the sound card
    // captured in a turn (at the program's rate), `input` says the window had events.
    // How many of them drew.
    int run(int turns, bool feed, bool input = false) {
        int frames = 0;
        for (int i = 0; i < turns; ++i) {
            fake.clock.advance(1.0 / TURNS_PER_SECOND);
            if (feed && fake.audio.last_input) {
                const std::size_t due = (turn_ + 1) * SAMPLE_RATE / TURNS_PER_SECOND -
                                        turn_ * SAMPLE_RATE / TURNS_PER_SECOND;
                fake.audio.last_input->pending.assign(due, 0.0f);
            }
            ++turn_;
            app->frame_io();
            if (redraw.due(*app, input && i == 0)) {
                ++frames;
                redraw.drawn(*app);
            }
        }
        return frames;
    }
};

TEST(Redraw, SilentSoundCardDrawsTheWaterfallRowsNotEveryTurn) {
    Loop loop;
    ASSERT_NE(loop.fake.audio.last_input, nullptr);
    loop.run(1, true); // the first frame
    const std::uint64_t rows_before = loop.app->receiver.wf_image.rows();
    const int frames = loop.run(10 * TURNS_PER_SECOND, true);
    const std::uint64_t rows = loop.app->receiver.wf_image.rows() - rows_before;
    EXPECT_GT(rows, 200u); // 21.5 a second even on silence
    // Each new row is drawn, but not more than 30 frames a second.
    EXPECT_GE(frames, 200);
    EXPECT_LE(frames, 10 * 30);
    EXPECT_LE(static_cast<std::uint64_t>(frames), rows + 10 + 1); // rows, the clock's seconds
}

TEST(Redraw, DemoDrawsMoreThanSilenceAndNothingArrivingOnlyTheClock) {
    Loop silent;
    silent.run(1, true);
    const int silent_frames = silent.run(10 * TURNS_PER_SECOND, true);

    Loop demo;
    demo.app->set_source(Source::Demo);
    demo.run(1, false);
    const int demo_frames = demo.run(10 * TURNS_PER_SECOND, false);
    EXPECT_GT(demo_frames, silent_frames) << "the demo's text is drawn as it arrives";
    EXPECT_LT(demo_frames, 10 * TURNS_PER_SECOND);

    // A sound card that delivers nothing: the top bar's clock, once a second.
    Loop still;
    still.run(1, false);
    EXPECT_EQ(still.run(10 * TURNS_PER_SECOND, false), 10);
}

TEST(Redraw, EveryTurnDrawsInScreenshotModeWhileTransmittingAndAfterInput) {
    {
        Loop shot(screenshot_launch("unused.png"));
        EXPECT_EQ(shot.run(120, false), 120);
    }
    {
        Loop tx;
        tx.run(1, false);
        tx.app->tx.loop_test = true;
        tx.app->tx.tx_text = "CQ CQ CQ DE QQ1ME QQ1ME K";
        tx.app->send_tx_text();
        ASSERT_TRUE(tx.app->tx.transmitting);
        EXPECT_EQ(tx.run(30, false), 30);
    }
    {
        Loop quiet;
        quiet.run(1, false);
        // Input in the first of these turns: every turn for half a second
        // after it (30 turns), then only the clock (at most one second
        // boundary in the 60 turns).
        const int frames = quiet.run(60, false, true);
        EXPECT_GE(frames, 30);
        EXPECT_LE(frames, 32);
    }
}

} // namespace
} // namespace zeb::test
