// Windows side of sound_test.cpp, through the program's own sound classes:
//   devices                                  host APIs and their devices, tab-separated
//   play <hz> <seconds> [--host H] [--device D]   a tone, as a transmission feeds it
//   capture <seconds> [--host H] [--device D]     what the Receiver decodes meanwhile
// No host: the system's default one, as the program uses; no device: the
// host's default. capture makes the file "capturing" in the working folder
// once samples flow, and counts its seconds from then.
#include "app/model/receiver.h"
#include "audio/portaudio.h"
#include "platform/ports/console.h"
#include "util/utf8.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zeb;
using Clock = std::chrono::steady_clock;

void put(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

struct Choice {
    std::optional<std::string> host, device;
    bool ok = true;
};

Choice read_choice(const std::vector<std::string>& args, std::size_t from) {
    Choice c;
    for (std::size_t i = from; i < args.size(); i += 2) {
        if (i + 1 >= args.size()) c.ok = false;
        else if (args[i] == "--host") c.host = args[i + 1];
        else if (args[i] == "--device") c.device = args[i + 1];
        else c.ok = false;
    }
    return c;
}

std::optional<double> number(const std::string& s) {
    double v = 0.0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !(v > 0.0)) return std::nullopt;
    return v;
}

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

int devices() {
    for (const std::string& host : host_apis()) {
        put("host\t" + host + "\n");
        for (const std::string& d : input_devices(host)) put("in\t" + host + "\t" + d + "\n");
        for (const std::string& d : output_devices(host)) put("out\t" + host + "\t" + d + "\n");
    }
    return 0;
}

// The queue is kept near 0.35 s, as the transmit step keeps it, then left to
// run dry; done when played() counts all of it out. The stream closes right
// then, so sound that played() counted too early never comes out.
int play(double hz, double seconds, const Choice& c) {
    auto out = AudioOutput::open(c.device, c.host);
    if (!out) {
        std::fprintf(stderr, "play: %s\n", out.error().c_str());
        return 1;
    }
    PlaybackStream& o = *out.value();
    const auto total = static_cast<std::uint64_t>(seconds * SAMPLE_RATE);
    const double step = 2 * std::numbers::pi * hz / SAMPLE_RATE;
    std::uint64_t pushed = 0;
    double phase = 0.0;
    std::vector<float> block;
    const auto t0 = Clock::now();
    while (o.played() < total && seconds_since(t0) < seconds + 10.0) {
        block.clear();
        while (pushed < total && o.queued() + block.size() < 3858) {
            block.push_back(0.5f * static_cast<float>(std::sin(phase)));
            phase = std::fmod(phase + step, 2 * std::numbers::pi);
            ++pushed;
        }
        o.push(block);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    put("out\t" + o.name() + "\n");
    if (o.played() < total) {
        std::fprintf(stderr, "play: %llu of %llu samples came out\n", static_cast<unsigned long long>(o.played()),
                     static_cast<unsigned long long>(total));
        return 1;
    }
    return 0;
}

// Every decoded character but bell and carriage return, as UTF-8.
struct TextSink final : CharSink {
    std::string text;
    void on_char(char32_t ch) override {
        if (ch != 7 && ch != 13) append_utf8(text, ch);
    }
};

// Fed as the frame loop feeds the sound-card source: what has come since
// the last frame, the operator's settings followed before each block.
int capture(double seconds, const Choice& c) {
    auto in = AudioInput::open(c.device, c.host);
    if (!in) {
        std::fprintf(stderr, "capture: %s\n", in.error().c_str());
        return 1;
    }
    Settings s;
    Receiver rx(s.demod, s.codeset, s.uos, s.decoder);
    TextSink sink;
    rx.sink = &sink;
    std::optional<Clock::time_point> flowing;
    const auto t0 = Clock::now();
    while (flowing ? seconds_since(*flowing) < seconds : seconds_since(t0) < 10.0) {
        const std::vector<float> got = in.value()->take();
        if (!got.empty() && !flowing) {
            flowing = Clock::now();
            std::ofstream("capturing") << "1\n";
        }
        rx.follow(s.demod, s.codeset, s.uos, s.decoder);
        rx.process_block(got, s.demod, {true, s.waterfall_gain});
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    std::fprintf(stderr, "in\t%s\n", in.value()->name().c_str());
    if (!flowing) {
        std::fprintf(stderr, "capture: no samples\n");
        return 1;
    }
    put(sink.text);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    zeb::platform::binary_standard_streams();
    const auto args = zeb::platform::utf8_arguments(argc, argv);
    const std::string mode = args.size() > 1 ? args[1] : "";
    if (mode == "devices" && args.size() == 2) return devices();
    if (mode == "play" && args.size() >= 4) {
        const auto hz = number(args[2]), seconds = number(args[3]);
        const Choice c = read_choice(args, 4);
        if (hz && seconds && c.ok) return play(*hz, *seconds, c);
    }
    if (mode == "capture" && args.size() >= 3) {
        const auto seconds = number(args[2]);
        const Choice c = read_choice(args, 3);
        if (seconds && c.ok) return capture(*seconds, c);
    }
    std::fprintf(stderr, "usage: probe_sound devices | play <hz> <seconds> | capture <seconds>"
                         " [--host H] [--device D]\n");
    return 2;
}
