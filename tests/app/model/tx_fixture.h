#pragma once
// RttyApp on fakes with serial keying, stepped frame by frame; the fake sound
// card plays what each frame's time takes. And the signal a transmission of
// a text must be, made by a modulator of its own.
#include "app/model/rtty_app.h"
#include "support/fake_keying.h"
#include "support/fakes.h"
#include "support/temp_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace zeb::test {

inline std::size_t samples_in(double seconds) {
    return static_cast<std::size_t>(std::floor(SAMPLE_RATE * seconds));
}

struct TxApp {
    ScopedDataDir data; // away from the operator's files
    FakePlatform fp;
    FakeKeying keying;
    std::unique_ptr<RttyApp> app; // destroyed first: it holds the port

    explicit TxApp(std::shared_ptr<KeyerTiming> keyer_time = nullptr) : keying(std::move(keyer_time)) {
        Platform p = fp.platform();
        p.keying = &keying.env;
        app = std::make_unique<RttyApp>(p, LaunchOptions{}, Settings{});
        app->messages.clear_all(); // what opening the input said
    }
    Transmitter& tx() { return app->tx; }
    FakePlayback& out() { return *fp.audio.last_output; }
    // One frame; afterwards the sound card plays `play` samples (by default
    // as many as the frame's time takes).
    void frame(double dt = 1.0 / 60.0, std::optional<std::size_t> play = std::nullopt) {
        fp.clock.advance(dt);
        app->frame_io();
        if (fp.audio.last_output) fp.audio.last_output->play(play.value_or(samples_in(dt)));
    }
    // Everything the transmission pushed to the sound card, in order.
    std::vector<float> pushed() {
        std::vector<float> all = out().heard;
        all.insert(all.end(), out().waiting.begin(), out().waiting.end());
        return all;
    }
    // The transmitted text as echoed in the text view.
    std::string echo() const { return kind_text(Kind::Tx); }
    std::string decoded() const { return kind_text(Kind::Rx); }
    std::string kind_text(Kind k) const {
        std::string s;
        for (const Line& l : app->rx_text.lines)
            for (const Segment& seg : l.segments)
                if (seg.kind == k) s += seg.text;
        return s;
    }
};

// The transmit modulator as start_tx sets it up, with `text` queued at once:
// the signal a transmission of `text` must carry, idle LTRS after it.
struct ReferenceSignal {
    Modulator m;
    float level = 0.5f;
    explicit ReferenceSignal(const std::string& text, double mark = 2125) {
        m.mark = mark;
        m.start();
        m.queue_text(text);
    }
    float next() { return static_cast<float>(m.next() * static_cast<double>(level)); }
    std::vector<float> take(std::size_t n) {
        std::vector<float> v(n);
        for (float& s : v) s = next();
        return v;
    }
    // Samples up to the end of the last stop element queued.
    static std::size_t length(const std::string& text) {
        ReferenceSignal r(text);
        std::size_t n = 0;
        do {
            r.next();
            ++n;
        } while (!r.m.bits.empty() || r.m.level);
        return n;
    }
};

} // namespace zeb::test
