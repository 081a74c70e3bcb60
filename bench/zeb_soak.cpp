// zeb-soak: a long recording through the file source, memory and text checked.
//
// Makes a recording of numbered lines ("QSO 0001 K", "QSO 0002 K", ...) with
// the program's own modulator, `--minutes` long (default 120), and writes it
// as a 16-bit WAV into a temporary data folder (APPDATA and the like point
// there, so settings, log and the day's files are never the operator's own).
// RttyApp runs headless on fake platform parts: the open dialog answers the
// recording, "Veloce ×8" is on, and frames at 60 per second of a stepped
// clock go through the window's frame steps (receive, demodulator settings,
// text view, autosave) to the end of the file.
//
// The text view is first filled to 20 lines below its bound (3000 lines, the
// oldest 500 dropped) with lines as a long reception leaves them, so that the
// whole recording plays past the bound. Every received line is compared with
// the one sent as it is completed, and at the end the view must hold exactly
// the newest lines of all it was given, as many as the bound leaves.
//
// The resident set is printed when the recording is opened, when the bound
// first drops lines, every ten minutes of audio and at the end. Exit status 1
// when a line differs or is missing, or when the resident set grew by more
// than `--margin` MB (default 2) over its size at the bound; 2 for bad usage
// or when the recording cannot be made or opened.
//
//   zeb-soak [--minutes M] [--margin MB]
#include "app/model/rtty_app.h"
#include "support/fakes.h"
#include "support/temp_data.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t PREFILL_BELOW_BOUND = 20;
constexpr double FRAME = 1.0 / 60.0;

double rss_mb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

// Line `n` of the recording, without its line feed.
std::string sent_line(std::size_t n) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, n % 10000);
    std::string number(digits, r.ptr);
    number.insert(0, 4 - number.size(), '0');
    return "QSO " + number + " K";
}

// Writes the recording; returns how many lines it holds.
std::optional<std::size_t> make_recording(const std::filesystem::path& path, double minutes) {
    auto w = zeb::WavWriter::create(path);
    if (!w) {
        std::fprintf(stderr, "zeb-soak: %s\n", w.error().c_str());
        return std::nullopt;
    }
    zeb::WavWriter& out = w.value();
    const auto target = static_cast<std::uint64_t>(minutes * 60.0 * zeb::SAMPLE_RATE);
    zeb::Modulator m;
    std::vector<float> block;
    std::uint64_t written = 0;
    std::uint64_t noise = 0x9E3779B97F4A7C15u;
    auto emit = [&](double tone) {
        // Low noise of a fixed seed (xorshift, uniform), as on a quiet band.
        noise ^= noise << 13;
        noise ^= noise >> 7;
        noise ^= noise << 17;
        const double u = static_cast<double>(noise >> 11) / 9007199254740992.0 - 0.5;
        block.push_back(static_cast<float>(0.5 * tone + 0.02 * u));
        if (block.size() == 4096) {
            written += out.write(block);
            block.clear();
        }
    };
    // A fifth of a second of steady Mark first, as a station comes on the air.
    m.diddle = false;
    for (unsigned i = 0; i < zeb::SAMPLE_RATE / 5; ++i) emit(m.next());
    m.diddle = true;
    m.start();
    std::size_t lines = 0;
    std::uint64_t samples = zeb::SAMPLE_RATE / 5;
    while (samples < target) {
        m.queue_text(sent_line(++lines) + "\n");
        while (!m.bits.empty() || m.level) {
            emit(m.next());
            ++samples;
        }
    }
    // One idle character, so that the last stop bit is complete.
    for (int i = 0; i < 1820; ++i) emit(m.next());
    written += out.write(block);
    out.finish();
    if (written != samples + 1820) {
        std::fprintf(stderr, "zeb-soak: could not write %s\n", path.string().c_str());
        return std::nullopt;
    }
    return lines;
}

// What the demodulator gave a line: its received characters, without the
// time stamp the view puts before a reception.
std::string received(const zeb::Line& line) {
    std::string s;
    for (const auto& seg : line.segments)
        if (seg.kind == zeb::Kind::Rx) s += seg.text;
    return s;
}

std::size_t stamps(const zeb::Line& line) {
    return static_cast<std::size_t>(std::count_if(line.segments.begin(), line.segments.end(),
                                                  [](const zeb::Segment& s) { return s.kind == zeb::Kind::Info; }));
}

// Compares each line the view completes with the one sent.
struct LineCheck {
    std::size_t checked = 0;
    std::size_t wrong = 0;
    std::size_t drops = 0;
    std::size_t last_size = 0;

    // After a frame: the lines completed since the previous one.
    void frame(const std::vector<zeb::Line>& lines) {
        const bool dropped = lines.size() < last_size;
        if (dropped) ++drops;
        const std::size_t done = lines.size() + (dropped ? zeb::LINE_DROP : 0) - last_size;
        last_size = lines.size();
        for (std::size_t k = done; k > 0; --k) check(lines[lines.size() - 1 - k]);
    }

    void check(const zeb::Line& line) {
        ++checked;
        const std::string want = sent_line(checked);
        // Only the first line of the one reception carries a time stamp.
        const bool ok = received(line) == want && stamps(line) <= (checked == 1 ? 1u : 0u);
        if (ok) return;
        if (++wrong <= 10)
            std::printf("line %zu differs: sent \"%s\", view \"%s\"\n", checked, want.c_str(), line.text().c_str());
    }
};

// The view at the end: the newest lines of everything it held, as many as
// the bound leaves (3000 at most; at each new line past them the oldest 500
// go), the recording's lines exact.
bool view_is_exact(const std::vector<zeb::Line>& view, const std::vector<std::string>& before, std::size_t sent) {
    const std::size_t total = before.size() + sent + 1; // the empty line after the last line feed
    const std::size_t want_size =
        total <= zeb::LINE_LIMIT ? total : zeb::LINE_LIMIT - zeb::LINE_DROP + 1 + (total - zeb::LINE_LIMIT - 1) % zeb::LINE_DROP;
    if (view.size() != want_size) {
        std::printf("the view holds %zu lines, %zu expected\n", view.size(), want_size);
        return false;
    }
    std::size_t bad = 0;
    for (std::size_t i = 0; i < view.size(); ++i) {
        const std::size_t h = total - view.size() + i; // index in everything the view was given
        std::string want;
        std::string got;
        if (h < before.size()) {
            want = before[h];
            got = view[i].text();
        } else if (h < before.size() + sent) {
            want = sent_line(h - before.size() + 1);
            got = received(view[i]);
        } else {
            got = view[i].text();
        }
        if (got != want && ++bad <= 10) std::printf("view line %zu: \"%s\", expected \"%s\"\n", i, got.c_str(), want.c_str());
    }
    return bad == 0;
}

struct Options {
    double minutes = 120;
    double margin_mb = 2;
};

std::optional<Options> parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--minutes") == 0 && has_value) {
            o.minutes = std::strtod(argv[++i], nullptr);
        } else if (std::strcmp(argv[i], "--margin") == 0 && has_value) {
            o.margin_mb = std::strtod(argv[++i], nullptr);
        } else {
            return std::nullopt;
        }
    }
    if (!(o.minutes > 0 && o.minutes <= 600) || !(o.margin_mb >= 0)) return std::nullopt;
    return o;
}

void fill_to_bound(std::vector<zeb::Line>& lines) {
    while (lines.size() < zeb::LINE_LIMIT - PREFILL_BELOW_BOUND) {
        zeb::push_text(lines, zeb::Kind::Info, "[09:15Z] ");
        zeb::push_text(lines, zeb::Kind::Rx, "CQ CQ CQ DE Q0DEMO Q0DEMO Q0DEMO PSE K");
        zeb::new_line(lines);
    }
}

struct Memory {
    double opened = 0, at_bound = 0, highest = 0;
    bool bound_seen = false;
};

int run(const Options& opt) {
    const auto wall_start = std::chrono::steady_clock::now();
    zeb::test::ScopedDataDir data; // before the app: its settings, log and lock go there
    const auto wav = data.root() / "soak.wav";
    const auto sent = make_recording(wav, opt.minutes);
    if (!sent) return 2;
    const double made_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();

    zeb::test::FakePlatform fp;
    zeb::RttyApp app(fp.platform(), zeb::LaunchOptions{});
    fill_to_bound(app.rx_text.lines);
    fp.dialogs.replies.push_back(wav);
    app.open_file();
    if (app.sources.source != zeb::Source::File) {
        std::fprintf(stderr, "zeb-soak: %s\n", std::string(app.messages.latest()).c_str());
        return 2;
    }
    app.sources.fast = true;

    // Everything the view holds before the audio, less its empty last line.
    std::vector<std::string> before;
    for (const auto& l : app.rx_text.lines) before.push_back(l.text());
    before.pop_back();

    Memory mem;
    mem.opened = rss_mb();
    std::printf("%.1f min of audio, %zu lines sent (%.1f s to make the recording)\n",
                static_cast<double>(app.sources.file_samples.size()) / zeb::SAMPLE_RATE / 60, *sent, made_s);
    std::printf("%8s %10s %8s %8s\n", "audio", "RSS MB", "lines", "checked");
    auto row = [&](const LineCheck& c) {
        std::printf("%7.1fm %10.1f %8zu %8zu\n", static_cast<double>(app.sources.file_pos) / zeb::SAMPLE_RATE / 60, rss_mb(),
                    app.rx_text.lines.size(), c.checked);
    };

    LineCheck check;
    check.last_size = app.rx_text.lines.size();
    const auto play_start = std::chrono::steady_clock::now();
    row(check);
    for (long i = 1; app.sources.file_pos < app.sources.file_samples.size(); ++i) {
        fp.clock.advance(FRAME);
        app.frame_io();
        check.frame(app.rx_text.lines);
        if (check.drops > 0 && !mem.bound_seen) {
            mem.bound_seen = true;
            mem.at_bound = mem.highest = rss_mb();
            std::printf("bound reached, oldest %zu lines dropped:\n", zeb::LINE_DROP);
            row(check);
        }
        if (mem.bound_seen && i % 600 == 0) mem.highest = std::max(mem.highest, rss_mb());
        if (i % (60L * 60 * 10 / 8) == 0) row(check);
    }
    const double play_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - play_start).count();
    const double end = rss_mb();
    mem.highest = std::max(mem.highest, end);
    row(check);

    const bool all_lines = check.checked == *sent && check.wrong == 0;
    const bool view_ok = view_is_exact(app.rx_text.lines, before, *sent);
    const double growth = mem.highest - mem.at_bound;
    const bool flat = mem.bound_seen && growth <= opt.margin_mb;
    std::printf("\nlines: %zu of %zu sent received exactly%s; the view's %zu lines %s\n", check.checked - check.wrong,
                *sent, check.checked == *sent ? "" : " (line count differs)", app.rx_text.lines.size(),
                view_ok ? "exact" : "DIFFER");
    std::printf("RSS: %.1f MB opened, %.1f MB at the bound, %.1f MB at the end, highest after the bound %.1f MB "
                "(growth %.2f MB, allowed %.1f; %zu drops of %zu lines)\n",
                mem.opened, mem.at_bound, end, mem.highest, growth, opt.margin_mb, check.drops, zeb::LINE_DROP);
    std::printf("played in %.1f s (%.0f× real time); %llu characters decoded\n", play_s,
                static_cast<double>(app.sources.file_samples.size()) / zeb::SAMPLE_RATE / play_s,
                static_cast<unsigned long long>(app.receiver.detector().char_count()));
    const bool ok = all_lines && view_ok && flat;
    std::printf("%s\n", ok ? "OK" : "FAILED");
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const auto opt = parse(argc, argv);
    if (!opt) {
        std::fprintf(stderr, "uso: zeb-soak [--minutes M (0-600, 120)] [--margin MB (2)]\n");
        return 2;
    }
    return run(*opt);
}
