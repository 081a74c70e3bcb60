// Receive sources (sound card, demo, WAV file, loop test), the demo
// generator and its noise, and the recording of the received audio.
#include "app/model/sources.h"

#include "app/model/messages.h"
#include "settings/settings.h"
#include "app/model/format.h"
#include "util/strings.h"
#include "util/path_utf8.h"
#include "util/utf8.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <numbers>

namespace zeb {

namespace {

// play_file loops over reads of this size until it has the frame's samples, so the value limits
// one read and not what a frame can play.
constexpr std::size_t BLOCK = 2048;
// However long a frame took, it generates at most this much demo or file audio.
constexpr double MAX_DT = 0.5;

// This table and the contest one share the running demo_index, taken modulo the table's size:
// after the last text the first follows, and a change of contest mode goes on at the same place in
// the other table.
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
    // Rounded to the nearest whole second, so 0.4 s reads as "0". A 32-bit count needs at most ten
    // digits here, well inside the buffer.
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

// Written as a negated test so that NaN is turned away along with zero and negative times;
// converting those to an unsigned count would be undefined. The cap comes before the factor: a
// frame of 2 s at factor 8 gives 0.5 × 8 = 4 s of audio.
std::size_t samples_for(double dt, double factor) {
    if (!(dt > 0)) return 0;
    return static_cast<std::size_t>(std::floor(SAMPLE_RATE * std::min(dt, MAX_DT) * factor));
}

} // namespace

// The constructor runs this alone, leaving the modulator set up but not started; reset_demo adds
// the start, after bits still queued from an earlier run are gone.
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

// Each call advances the generator twice and keeps only the cosine value of the pair. The state
// must never become zero: the shifts and XORs would then give zero for ever.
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
    // The top 53 bits fit a double exactly and scale to [0, 1). The lower limit keeps the
    // logarithm finite when they are all zero, and so bounds the result to about ±7.4.
    const double u1 = std::max(static_cast<double>(x1 >> 11) * scale, 1e-12);
    const double u2 = static_cast<double>(x2 >> 11) * scale;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2);
}

float Sources::demo_sample(double noise, bool contest) {
    // The next text is queued while a few bits may still be waiting, so the texts run on without a
    // gap between them.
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
    // The count is read first because the writer is moved out next. The member is emptied before
    // the file is finished, so from then on there is no recording to write to.
    const std::uint32_t n = recorder->samples();
    WavWriter w = std::move(*recorder);
    recorder.reset();
    w.finish();
    std::string text = "Registrazione salvata (" + recorded_seconds(n) + " s)";
    if (!why.empty()) text += ": " + why;
    return text;
}

std::span<const float> Sources::demo(std::size_t n, const Settings& s) {
    // Tone and noise carry the same factor 0.35, which makes demo_noise a ratio between them: at
    // 0.5 the noise has a standard deviation of 0.175 beside a tone scaled by 0.35.
    const double noise = 0.35 * static_cast<double>(s.demo_noise);
    frame_.resize(n);
    for (float& x : frame_) x = demo_sample(noise, s.contest_mode);
    return frame_;
}

Heard Sources::take(double dt, bool transmitting, const Settings& s, Messages& messages) {
    frame_.clear();
    // Returning here also holds the demo and the file where they are, since neither advances until
    // the transmission is over.
    if (transmitting) {
        if (input) (void)input->take(); // never decode our own signal
        was_transmitting_ = true;
        return {};
    }
    // The exchange reads and clears the flag at once, so the hold is armed on the first frame
    // after a transmission and not again on the following ones.
    if (std::exchange(was_transmitting_, false)) tail_hold_ = TX_TAIL_HOLD;
    switch (source) {
    case Source::SoundCard:
        if (input) frame_ = input->take();
        // The hold can outlast a frame: with 1000 samples still to drop and 600 captured, the
        // whole frame goes and 400 are left for the next.
        if (tail_hold_ > 0) { // our own tail
            const std::size_t n = std::min(tail_hold_, frame_.size());
            frame_.erase(frame_.begin(), frame_.begin() + static_cast<std::ptrdiff_t>(n));
            tail_hold_ -= n;
        }
        return {frame_};
    case Source::Demo:
        return {demo(samples_for(dt, 1.0), s)};
    case Source::File: {
        // Played before the result is built: play_file resizes frame_, and a span taken earlier
        // could point at released memory.
        const bool ended = play_file(samples_for(dt, fast ? 8.0 : 1.0), messages);
        return {frame_, ended};
    }
    }
    return {};
}

Heard Sources::loop_back(std::span<const float> sent) {
    // `sent` must not be a view of frame_, which this resize may move. An empty `sent` gives an
    // empty result, but the capture is still drained below.
    frame_.resize(sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
        frame_[i] = static_cast<float>(0.8 * static_cast<double>(sent[i]) + 0.02 * gaussian());
    if (input) (void)input->take();
    return {frame_};
}

// The file is read as it plays, a block at a time, so a recording of any
// length plays in the same memory.
bool Sources::play_file(std::size_t n, Messages& messages) {
    const std::size_t len = file_samples.size();
    // Clamped first so that the subtraction on unsigned values cannot wrap when the position lies
    // past the end.
    file_pos = std::min(file_pos, len);
    n = std::min(n, len - file_pos);
    frame_.resize(n);
    std::size_t got_total = 0;
    while (got_total < n) {
        auto got = file_samples.read(file_pos, std::span<float>(frame_.data() + got_total, std::min(n - got_total, BLOCK)));
        if (!got) {
            messages.error(Topic::File, "Impossibile leggere il file: " + got.error());
            file_pos = len; // it plays no further; "Da capo" tries again
            frame_.resize(got_total);
            return false;
        }
        // Leaving here keeps file_pos short of len, so the end is not announced.
        if (got.value() == 0) break; // the file got shorter on disk
        file_pos += got.value();
        got_total += got.value();
    }
    frame_.resize(got_total);
    // The end is reported once, by the call that delivers the last samples. With 5000 samples,
    // position 4000 and 3000 asked for, 1000 are played and the result is true; the next call gets
    // none and returns false.
    if (got_total == 0 || file_pos != len) return false;
    messages.set(Topic::File, "Fine del file " + file_name);
    return true;
}

void Sources::open_input(AudioHost* audio, const std::optional<std::string>& device, Messages& messages) {
    input.reset();
    if (!audio) {
        // Without an audio host (command-line tool) there is no capture device.
        messages.error(Topic::Input, "Scheda audio non disponibile: nessun ingresso audio");
        return;
    }
    auto opened = audio->open_input(device);
    if (!opened) {
        messages.error(Topic::Input, "Scheda audio non disponibile: " + opened.error());
        return;
    }
    input = std::move(opened).value();
    // Cleared only on success: after a failed attempt a lost input stays marked, and watch_input
    // goes on trying.
    input_lost = false;
    messages.set(Topic::Input, "Ingresso: " + input->name() + " (" + uint_text(input->rate()) + " Hz)");
}

void Sources::watch_input(AudioHost* audio, const std::optional<std::string>& device, Messages& messages,
                          std::chrono::steady_clock::time_point now) {
    constexpr auto RETRY = std::chrono::seconds(3);
    if (input) {
        const auto why = input->failure();
        if (!why) return;
        // The reason was copied out above, so the stream can be released before the message is
        // written. No attempt is made in this frame; the first comes after the full delay.
        input.reset();
        input_lost = true;
        input_retry = now + RETRY;
        messages.error(Topic::Input, "Scheda audio non disponibile: " + *why);
        return;
    }
    if (!input_lost || source != Source::SoundCard || now < input_retry) return;
    // Set before the attempt, so a failure waits the whole delay again instead of trying in every
    // frame.
    input_retry = now + RETRY;
    open_input(audio, device, messages);
}

void Sources::set_source(Source s, AudioHost* audio, const std::optional<std::string>& device, Messages& messages) {
    // Choosing the current source again changes nothing: the demo is not restarted and no device
    // is opened.
    if (s == source) return;
    source = s;
    if (s == Source::SoundCard && !input) open_input(audio, device, messages);
    if (s == Source::Demo) reset_demo();
    // The stream stays open under another source; only what it has captured so far is thrown away.
    if (s != Source::SoundCard && input) (void)input->take();
    if (s != Source::File) messages.clear(Topic::File); // its end or error no longer applies
    // Why no card is open says nothing about the demo or a file; back on
    // the card, opening it again tells anew.
    if (s != Source::SoundCard && !input) messages.clear(Topic::Input);
}

// The new file replaces the old only once it has opened; on failure the earlier file, its name and
// its position remain. The chosen source is not changed here.
bool Sources::load_file(const std::filesystem::path& path, Messages& messages) {
    auto r = WavStream::open(path);
    if (!r) {
        messages.error(Topic::File, "Impossibile aprire il file: " + r.error());
        return false;
    }
    file_name = file_label(path);
    file_samples = FileAudio(std::move(r).value());
    file_pos = 0;
    messages.clear(Topic::File);
    return true;
}

// Once the full file is finished the recorder is empty, so later blocks are ignored until a new
// recording starts.
void Sources::record(std::span<const float> block, Messages& messages) {
    if (!recorder) return;
    recorder->write(block);
    if (recorder->full())
        messages.set(Topic::Recording, finish_recording("raggiunta la dimensione massima di un file WAV"));
}

void Sources::start_recording(const std::filesystem::path& path, Messages& messages) {
    // A running recording is left alone and the new path is ignored.
    if (recorder) return;
    auto r = WavWriter::create(path);
    if (!r) {
        messages.error(Topic::Recording, "Impossibile registrare: " + r.error());
        return;
    }
    messages.clear(Topic::Recording);
    recorder.emplace(std::move(r).value());
}

} // namespace zeb
