// Receive sources (sound card, demo, WAV file), the demo generator and its
// noise, and the recording of the received audio.
#include "app/model/rtty_app.h"
#include "util/path_utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

namespace zeb {

namespace {

constexpr std::size_t BLOCK = 2048;
// However long a frame took, it generates at most this much demo or file audio.
constexpr double MAX_DT = 0.5;

constexpr std::array<const char*, 6> DEMO_TEXTS = {
    "RYRYRYRYRYRY\n",
    "CQ CQ CQ DE Q0DEMO Q0DEMO Q0DEMO PSE K\n",
    "Q9TEST DE Q0DEMO GM ES TNX FER CALL\nUR RST 599 599 NAME ORSO QTH ROMA\nHW? Q9TEST DE Q0DEMO K\n",
    "QUESTO E UN SEGNALE DI PROVA A 45.45 BAUD SHIFT 170 HZ\n",
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789\n",
    "Q9TEST DE Q0DEMO TNX FER QSO ES 73 SK\n",
};

constexpr std::array<const char*, 6> DEMO_CONTEST_TEXTS = {
    "RYRYRYRYRYRY\n",
    "CQ TEST Q0DEMO Q0DEMO CQ\n",
    "Q9TEST 599 012 012 Q9TEST\n",
    "TU Q0DEMO TEST\n",
    "CQ TEST Q0DEMO Q0DEMO CQ\n",
    "Q8ABC 599 013 013 Q8ABC\n",
};

// Whole seconds of a recording, as the operator sees them.
std::string recorded_seconds(std::uint32_t samples) {
    char buf[32];
    const double s = static_cast<double>(samples) / SAMPLE_RATE;
    auto r = std::to_chars(buf, buf + sizeof buf, s, std::chars_format::fixed, 0);
    return std::string(buf, r.ptr);
}

// The last path component as valid UTF-8 (invalid bytes become U+FFFD).
std::string file_label(const std::filesystem::path& p) {
    std::string out;
    for (char32_t c : utf8_decode(path_utf8(p.filename()))) append_utf8(out, c);
    return out;
}

std::size_t samples_for(double dt, double factor) {
    if (!(dt > 0)) return 0;
    return static_cast<std::size_t>(std::floor(SAMPLE_RATE * std::min(dt, MAX_DT) * factor));
}

} // namespace

void Sources::setup_demo() {
    demo_mod.bits.clear();
    demo_mod.level.reset();
    demo_mod.phase = 0;
    demo_mod.remaining = 0;
    demo_mod.mark = 2131;
    demo_mod.shift = 170;
    demo_mod.baud = 45.45;
    demo_mod.stop_bits = 1.5;
    demo_mod.reverse = false;
    demo_mod.encoder = BaudotEncoder{}; // letters, unshift on space, US code set
    demo_mod.diddle = true;
}

void Sources::reset_demo() {
    setup_demo();
    demo_mod.start();
}

double Sources::gaussian() {
    auto step = [this] {
        std::uint64_t x = noise_rng;
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        noise_rng = x;
        return x;
    };
    const std::uint64_t x1 = step();
    const std::uint64_t x2 = step();
    constexpr double scale = 1.0 / 9007199254740992.0; // 2^-53
    const double u1 = std::max(static_cast<double>(x1 >> 11) * scale, 1e-12);
    const double u2 = static_cast<double>(x2 >> 11) * scale;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

float Sources::demo_sample(double noise, bool contest) {
    if (demo_mod.bits.size() < 7) {
        const auto& table = contest ? DEMO_CONTEST_TEXTS : DEMO_TEXTS;
        demo_mod.queue_text(table[demo_index % table.size()]);
        ++demo_index;
    }
    const double t = demo_mod.next();
    return static_cast<float>(0.35 * t + noise * gaussian());
}

std::string Sources::finish_recording(const std::string& why) {
    if (!recorder) return {};
    const std::uint32_t n = recorder->samples();
    WavWriter w = std::move(*recorder);
    recorder.reset();
    w.finish();
    std::string text = "Registrazione salvata (" + recorded_seconds(n) + " s)";
    if (!why.empty()) text += ": " + why;
    return text;
}

void RttyApp::run_samples_demo(std::size_t n) {
    std::array<float, BLOCK> buf;
    const double noise = 0.35 * static_cast<double>(settings.demo_noise);
    while (n > 0) {
        const std::size_t k = std::min(n, BLOCK);
        for (std::size_t i = 0; i < k; ++i) buf[i] = sources.demo_sample(noise, settings.contest_mode);
        receive_block(std::span<const float>(buf.data(), k));
        n -= k;
    }
}

void RttyApp::receive_step(double dt) {
    auto feed = [this](std::span<const float> all) {
        for (std::size_t i = 0; i < all.size(); i += BLOCK) {
            receive_block(all.subspan(i, std::min(BLOCK, all.size() - i)));
        }
    };

    Sources& src = sources;
    // The loop test's samples, also those of the frame that ended it.
    if (tx.looped || (tx.transmitting && tx.loop_test)) {
        // The own transmission, attenuated and with a little noise.
        std::vector<float> looped(tx.tx_frame_samples.size());
        for (std::size_t i = 0; i < looped.size(); ++i) {
            looped[i] = static_cast<float>(0.8 * static_cast<double>(tx.tx_frame_samples[i]) + 0.02 * src.gaussian());
        }
        feed(looped);
        // What the sound card heard meanwhile is stale once the test ends.
        if (src.input) (void)src.input->take();
        return;
    }
    if (tx.transmitting) {
        if (src.input) (void)src.input->take(); // never decode our own signal
        return;
    }

    switch (src.source) {
    case Source::SoundCard:
        if (src.input) {
            const std::vector<float> got = src.input->take();
            feed(got);
        }
        break;
    case Source::Demo:
        run_samples_demo(samples_for(dt, 1.0));
        break;
    case Source::File:
        play_file(samples_for(dt, src.fast ? 8.0 : 1.0));
        break;
    }
}

// The file is read as it plays, a block at a time, so a recording of any
// length plays in the same memory.
void RttyApp::play_file(std::size_t n) {
    Sources& src = sources;
    const std::size_t len = src.file_samples.size();
    src.file_pos = std::min(src.file_pos, len);
    n = std::min(n, len - src.file_pos);
    std::array<float, BLOCK> buf;
    while (n > 0) {
        auto got = src.file_samples.read(src.file_pos, std::span<float>(buf.data(), std::min(n, BLOCK)));
        if (!got) {
            messages.error(Topic::File, "Impossibile leggere il file: " + got.error());
            src.file_pos = len; // it plays no further; "Da capo" tries again
            return;
        }
        if (got.value() == 0) return; // the file got shorter on disk
        src.file_pos += got.value();
        n -= got.value();
        receive_block(std::span<const float>(buf.data(), got.value()));
        if (src.file_pos == len) file_ended();
    }
}

void RttyApp::file_ended() {
    // No signal comes after the file's last sample: the level and the
    // indicator show rest instead of what the last block left in them.
    receiver.visit([](auto& d) {
        d.quality = 0;
        d.mark_out = d.space_out = 0;
    });
    messages.set(Topic::File, "Fine del file " + sources.file_name);
}

void RttyApp::receive_block(std::span<const float> block) {
    // The recording gets exactly what the receiver is given.
    if (sources.recorder) {
        sources.recorder->write(block);
        if (sources.recorder->full()) finish_recording_at_limit();
    }
    receiver.process_block(block, settings.demod, {!tx.transmitting || tx.loop_test, settings.waterfall_gain});
}

void RttyApp::set_source(Source s) {
    if (s == sources.source) return;
    sources.source = s;
    if (s == Source::SoundCard && !sources.input) open_input();
    if (s == Source::Demo) sources.reset_demo();
    if (s != Source::SoundCard && sources.input) (void)sources.input->take();
}

void RttyApp::open_file() {
    if (!platform.dialogs) return;
    report(platform.dialogs->open_file(FileFilter{"Registrazione WAV", {"wav"}},
                                       [this](std::optional<std::filesystem::path> path) {
                                           if (path) load_file(*path);
                                       }));
}

void RttyApp::load_file(const std::filesystem::path& path) {
    // Only the header is read here; the audio follows as the file plays.
    auto r = WavStream::open(path);
    if (!r) {
        messages.error(Topic::File, "Impossibile aprire il file: " + r.error());
        return;
    }
    sources.file_name = file_label(path);
    sources.file_samples = FileAudio(std::move(r).value());
    sources.file_pos = 0;
    messages.clear(Topic::File);
    set_source(Source::File);
    rx_text.info("Riproduzione del file " + sources.file_name);
}

void RttyApp::toggle_record() {
    if (sources.recorder) {
        messages.set(Topic::Recording, sources.finish_recording());
        return;
    }
    if (!platform.dialogs) return;
    const std::string proposed = "rtty-" + format_utc(platform.clock->utc_now(), "%Y%m%d-%H%M") + ".wav";
    report(platform.dialogs->save_file(FileFilter{"WAV", {"wav"}}, proposed,
                                       [this](std::optional<std::filesystem::path> path) {
                                           if (!path || sources.recorder) return;
                                           auto r = WavWriter::create(*path);
                                           if (!r) {
                                               messages.error(Topic::Recording, "Impossibile registrare: " + r.error());
                                               return;
                                           }
                                           messages.clear(Topic::Recording);
                                           sources.recorder.emplace(std::move(r).value());
                                       }));
}

void RttyApp::finish_recording_at_limit() {
    if (!sources.recorder) return;
    messages.set(Topic::Recording, sources.finish_recording("raggiunta la dimensione massima di un file WAV"));
}

} // namespace zeb
