// zeb-memory: resident memory of the program over long reception.
//
// Runs RttyApp headless on the demo source, frame by frame at 60 frames per
// second of a stepped clock, through the same frame steps as the window
// (receive, demodulator settings, text view, waterfall). The text view is
// first filled close to its 3000-line bound and run until it has dropped its
// oldest lines once; from there `--hours` of audio (default 1) are decoded and
// the growth of the resident set is printed. Exit status 1 when it grew by
// 10 MB or more.
//
// With --file, a WAV recording is played instead through the file source at
// eight times its speed ("Veloce ×8") to its end, and the resident set is
// printed from the moment it is opened.
//
//   zeb-memory [--hours H]
//   zeb-memory --file REC.wav
#include "app/model/rtty_app.h"
#include "support/fakes.h"
#include "support/temp_data.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

double rss_mb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return 0;
}

// The recording through the file source at x8, frame by frame.
int play_file(const char* path) {
    zeb::test::ScopedDataDir data; // away from the operator's files
    zeb::test::FakePlatform fp;
    zeb::RttyApp app(fp.platform(), zeb::LaunchOptions{}, zeb::Settings{});
    const double before = rss_mb();
    fp.dialogs.replies.push_back(std::filesystem::path(path));
    app.open_file();
    if (app.sources.source != zeb::Source::File) {
        std::fprintf(stderr, "zeb-memory: %s\n", std::string(app.messages.latest()).c_str());
        return 1;
    }
    app.sources.fast = true;
    const double start = rss_mb();
    std::printf("%.2f h of audio; RSS %.1f MB before opening, %.1f MB opened\n",
                static_cast<double>(app.sources.file_samples.size()) / zeb::SAMPLE_RATE / 3600, before, start);
    double peak = start;
    for (long i = 1; app.sources.file_pos < app.sources.file_samples.size(); ++i) {
        fp.clock.advance(1.0 / 60.0);
        app.frame_io();
        if (i % 2000 == 0) peak = std::max(peak, rss_mb());
        if (i % (60L * 60 * 10 / 8) == 0)
            std::printf("%7.0fm %10.1f\n", static_cast<double>(app.sources.file_pos) / zeb::SAMPLE_RATE / 60, rss_mb());
    }
    std::printf("played to the end: RSS %.1f MB, highest %.1f MB (%llu characters decoded)\n", rss_mb(), peak,
                static_cast<unsigned long long>(app.receiver.detector().char_count()));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    double hours = 1.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hours") == 0 && i + 1 < argc) {
            hours = std::strtod(argv[++i], nullptr);
        } else if (std::strcmp(argv[i], "--file") == 0 && i + 1 < argc) {
            return play_file(argv[i + 1]);
        } else {
            std::fprintf(stderr, "uso: zeb-memory [--hours H] | --file REC.wav\n");
            return 2;
        }
    }

    zeb::test::ScopedDataDir data; // away from the operator's files
    zeb::test::FakePlatform fp;
    zeb::RttyApp app(fp.platform(), zeb::LaunchOptions{}, zeb::Settings{});
    app.set_source(zeb::Source::Demo);

    // Text as the demo writes it, up to just below the bound.
    while (app.rx_text.lines.size() < zeb::LINE_LIMIT - 20) {
        zeb::push_text(app.rx_text.lines, zeb::Kind::Info, "[09:15Z] ");
        zeb::push_text(app.rx_text.lines, zeb::Kind::Rx, "CQ CQ CQ DE Q0DEMO Q0DEMO Q0DEMO PSE K");
        zeb::new_line(app.rx_text.lines);
    }

    constexpr double FRAME = 1.0 / 60.0;
    auto frame = [&] {
        fp.clock.advance(FRAME);
        app.frame_io();
    };
    std::size_t longest = app.rx_text.lines.size();
    long warm_frames = 0;
    while (app.rx_text.lines.size() >= longest) {
        longest = app.rx_text.lines.size();
        frame();
        ++warm_frames;
    }
    std::printf("text view bound reached after %.0f s of audio (%zu lines left)\n", static_cast<double>(warm_frames) * FRAME,
                app.rx_text.lines.size());

    const double start = rss_mb();
    const long frames = static_cast<long>(hours * 3600.0 * 60.0);
    std::printf("%8s %10s %8s\n", "audio", "RSS MB", "lines");
    std::printf("%7.0fm %10.1f %8zu\n", 0.0, start, app.rx_text.lines.size());
    for (long i = 1; i <= frames; ++i) {
        frame();
        if (i % (60L * 60 * 10) == 0) std::printf("%7.0fm %10.1f %8zu\n", static_cast<double>(i) * FRAME / 60, rss_mb(), app.rx_text.lines.size());
    }
    const double growth = rss_mb() - start;
    std::printf("RSS growth over %.2f h of audio: %.2f MB (%llu characters decoded)\n", hours, growth,
                static_cast<unsigned long long>(app.receiver.detector().char_count()));
    return growth < 10.0 ? 0 : 1;
}
