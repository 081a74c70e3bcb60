// zeb-band: the band decoder on made-up bands (fixed seeds).
//
//   eight   8 stations, -4 ... +10 dB in 2500 Hz, Marks 300 Hz apart at least,
//           random starts: how soon each is found after its first character,
//           and its character error rate beside the same decoder on that
//           station's recording alone (same noise, no other stations)
//   noise   10 minutes of noise: channels opened
//   close   two stations 220 Hz apart at +5 dB each: character error rates
//   speed   8 open channels: audio seconds per CPU second, one core
//   memory  an hour of stations coming and going: resident memory
//
//   zeb-band [--only eight|noise|close|speed|memory] [--chars N] [--decoder standard|sensitive]
#include "band/band_decoder.h"
#include "dsp/demodulator.h"
#include "dsp/sensitive_demodulator.h"
#include "spectrum/afc.h"
#include "spectrum/spectrum.h"
#include "support/band_signal.h"
#include "support/cer_measure.h"
#include "support/cer_signal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using zeb::SAMPLE_RATE;
using zeb::test::Station;

// Lines without trailing spaces, empty ones dropped, no CR: the band's
// lines and a single decoder's characters compared alike.
std::string normal(const std::string& s) {
    // A '\r' or '\a' is skipped wherever it stands, and leading spaces go as well as trailing
    // ones: "\r\n  CQ DE  \n\n" becomes "CQ DE\n".
    std::string out, line;
    auto end = [&] {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::size_t lead = 0;
        while (lead < line.size() && line[lead] == ' ') ++lead;
        if (lead < line.size()) out += line.substr(lead) + "\n";
        line.clear();
    };
    for (char c : s) {
        if (c == '\r' || c == '\a') continue;
        if (c == '\n') end();
        else line += c;
    }
    // A last line without '\n' is still in `line` here; without this call it would be lost and
    // count as errors.
    end();
    return out;
}

double cer(const std::string& sent, const std::string& got) {
    const std::string a = normal(sent), b = normal(got);
    // The divisor is the sent text after normal(), so that must not be empty. Extra received
    // characters count as edits too, so the rate can pass 100 %. With 400 characters sent, 8 edits
    // give 2 %.
    return 100.0 * static_cast<double>(zeb::test::edit_distance(a, b)) / static_cast<double>(a.size());
}

zeb::DemodSettings tuned(double mark) {
    zeb::DemodSettings ds;
    // Only the Mark is set; squelch, AFC and the rest stay at the DemodSettings defaults for both
    // decoders.
    ds.mark = mark;
    return ds;
}

// The main receiver's path on one station: its decoder tuned to the Mark,
// AFC as the receiver runs it, the default squelch.
std::string alone_with(zeb::Decoder d, const std::vector<float>& s, double mark) {
    return d == zeb::Decoder::Sensitive ? zeb::test::receive_alone<zeb::SensitiveDemodulator>(s, tuned(mark))
                                        : zeb::test::receive_alone<zeb::Demodulator>(s, tuned(mark));
}

// Lines by station: a line belongs to the station whose Mark is nearest
// the channel's, within 15 Hz.
struct Collect final : zeb::BandEvents {
    // Borrowed, not owned: it must be set before the first line arrives, and the vector must
    // outlive this object.
    const std::vector<Station>* stations = nullptr;
    // Keyed by index into `stations`. A station that got no line has no entry, so readers use
    // find() and take a missing one as empty text.
    std::map<std::size_t, std::string> text;
    std::size_t stray = 0; // lines on no station
    void on_line(const zeb::BandLine& l) override {
        for (std::size_t k = 0; k < stations->size(); ++k) {
            // The first match is also the nearest: the Marks used here are at least 220 Hz apart,
            // so two windows of 15 Hz either side can't overlap.
            if (std::abs((*stations)[k].mark - l.mark) <= 15) {
                text[k] += l.text + "\n";
                return;
            }
        }
        ++stray;
        // Setting the variable to any value, even an empty one, turns the trace on.
        if (std::getenv("ZEB_BAND_DEBUG")) std::printf("    stray %.0f @%.1f: %s\n", l.mark, l.start_s, l.text.c_str());
    }
    void on_open(std::uint64_t id, double mark, double at) override {
        if (std::getenv("ZEB_BAND_DEBUG")) std::printf("    open #%llu %.0f @%.1f\n", static_cast<unsigned long long>(id), mark, at);
    }
    void on_close(std::uint64_t id, double mark, double at) override {
        if (std::getenv("ZEB_BAND_DEBUG")) std::printf("    close #%llu %.0f @%.1f\n", static_cast<unsigned long long>(id), mark, at);
    }
};

struct BandRun {
    Collect lines;
    std::vector<double> found_s; // per station: when a channel on it first showed, or -1
    std::vector<int> snr_shown;  // per station: its channel's SNR halfway through its text
    std::uint64_t opened = 0;
};

BandRun run_band(const std::vector<Station>& st, const std::vector<float>& s, zeb::Decoder d) {
    zeb::BandConfig c;
    c.decoder = d;
    zeb::BandDecoder band(c);
    BandRun r;
    // The result keeps this pointer to the caller's vector after the return.
    r.lines.stations = &st;
    band.events = &r.lines;
    r.found_s.assign(st.size(), -1);
    r.snr_shown.assign(st.size(), 0);
    std::vector<double> middle;
    // Halfway points in band time: a station that starts at 4 s and lasts 70 s gets 4 + 35 = 39 s.
    for (const Station& x : st)
        middle.push_back(x.start_s + static_cast<double>(zeb::test::station_samples(x).size()) / SAMPLE_RATE / 2);
    // The channels are looked at after each block, so found_s is no finer than 512 samples, about
    // 46 ms at 11025 Hz. The last block may be shorter.
    for (std::size_t i = 0; i < s.size(); i += 512) {
        band.process(std::span<const float>(s.data() + i, std::min<std::size_t>(512, s.size() - i)));
        for (const zeb::ChannelView& v : band.channels())
            for (std::size_t k = 0; k < st.size(); ++k) {
                if (std::abs(st[k].mark - v.mark) > 15) continue;
                // -1 marks "not seen yet", so only the first sighting is kept, even if the channel
                // closes and another opens on the same Mark.
                if (r.found_s[k] < 0) r.found_s[k] = band.now_s();
                // Overwritten at each block up to the halfway point, so the last reading before it
                // remains; 0 stays if no channel showed by then.
                if (band.now_s() <= middle[k]) r.snr_shown[k] = v.snr_db;
            }
    }
    // Lines that come out of the flush still reach r.lines, because `events` points at it until
    // the return.
    band.flush();
    r.opened = band.opened_count();
    return r;
}

// Marks at least 300 Hz apart in 200 ... 2530, SNRs -4 ... +10 dB, starts in 0 ... 20 s.
std::vector<Station> eight_stations(std::size_t chars, unsigned seed) {
    // One generator feeds the offsets, the shuffle and the starts in that order; moving a draw
    // changes the scene that a seed gives.
    std::mt19937 rng(seed);
    std::vector<double> extra(8);
    // Eight Marks 300 Hz apart take up 2100 of the 2330 Hz, which leaves 230 Hz of slack to share
    // out.
    std::uniform_real_distribution<double> u(0, 2330 - 7 * 300);
    for (double& e : extra) e = u(rng);
    // Sorting is what keeps the 300 Hz spacing. Offsets of 10 and 200 give Marks 210 and 700;
    // unsorted, 200 and 10 would give 400 and 510, only 110 Hz apart.
    std::sort(extra.begin(), extra.end());
    std::vector<double> snrs = {-4, -2, 0, 2, 4, 6, 8, 10};
    // Each SNR is used exactly once, so seeds differ in which Mark gets which SNR, not in the set
    // of SNRs.
    std::shuffle(snrs.begin(), snrs.end(), rng);
    std::uniform_real_distribution<double> start(0, 20);
    std::vector<Station> st;
    for (int k = 0; k < 8; ++k) {
        Station s;
        s.mark = std::round(200 + 300 * k + extra[static_cast<std::size_t>(k)]);
        s.snr_db = snrs[static_cast<std::size_t>(k)];
        s.start_s = std::round(start(rng) * 10) / 10;
        // The text seed depends on the position alone, so every scene seed sends the same eight
        // texts.
        s.text = zeb::test::cer_text(chars, 500 + static_cast<unsigned>(k));
        st.push_back(s);
    }
    return st;
}

double length_s(const std::vector<Station>& st) {
    double end = 0;
    for (const Station& s : st)
        end = std::max(end, s.start_s + static_cast<double>(zeb::test::station_samples(s).size()) / SAMPLE_RATE);
    // Two seconds stay after the last station ends: stations ending at 71 and 83 s give an 85 s
    // recording.
    return end + 2;
}

const char* name(zeb::Decoder d) {
    return d == zeb::Decoder::Sensitive ? "sensitive" : "standard";
}

bool run_eight(std::size_t chars, zeb::Decoder d, unsigned seed) {
    const std::vector<Station> st = eight_stations(chars, seed);
    const double len = length_s(st);
    // The same noise seed and length go to the band recording and to each station's own one, so
    // the two error rates differ by the other stations and the decoder path, not by the noise.
    const unsigned noise = 77 + seed;
    const BandRun r = run_band(st, zeb::test::band_samples(st, len, noise), d);
    std::printf("\n8 stations, %s decoder, seed %u, %.0f s, %zu characters each: %llu channels opened, %zu stray lines\n",
                name(d), seed, len, chars, static_cast<unsigned long long>(r.opened), r.lines.stray);
    std::printf("  Mark   SNR  shown  start  found after  CER band  CER alone\n");
    bool ok = true;
    for (std::size_t k = 0; k < st.size(); ++k) {
        const Station& s = st[k];
        const double first_char = s.start_s + zeb::test::station_text_offset_s();
        // Negative when the channel showed before the first character: first character at 5 s and
        // channel at 4.2 s give -0.8.
        const double after = r.found_s[k] < 0 ? -1 : r.found_s[k] - first_char;
        const std::vector<float> one = zeb::test::band_samples(st, len, noise, {k});
        const auto it = r.lines.text.find(k);
        const double band_cer = cer(s.text, it == r.lines.text.end() ? "" : it->second);
        const double alone_cer = cer(s.text, alone_with(d, one, s.mark));
        std::printf("  %4.0f  %+4.0f  %+5d  %5.1f  %8.2f s   %6.2f %%   %6.2f %%\n", s.mark, s.snr_db, r.snr_shown[k],
                    s.start_s, after, band_cer, alone_cer);
        // The error limit is in percentage points over the station alone: with 5 % alone, 6.8 % in
        // the band passes and 7.1 % misses.
        ok = ok && after >= -3 && after <= 3 && band_cer <= alone_cer + 2;
    }
    std::fflush(stdout);
    return ok;
}

bool run_noise(zeb::Decoder d) {
    const double minutes = 10;
    zeb::BandConfig c;
    c.decoder = d;
    zeb::BandDecoder band(c);
    std::mt19937_64 rng(4242);
    std::normal_distribution<double> g(0.0, zeb::test::noise_sigma());
    std::vector<float> block(2048);
    // Whole blocks only, so the run rounds up: 6,615,000 samples at 11025 Hz take 3230 blocks, 40
    // samples more than ten minutes.
    for (std::size_t done = 0; done < static_cast<std::size_t>(minutes * 60 * SAMPLE_RATE); done += block.size()) {
        for (float& x : block) x = static_cast<float>(g(rng));
        band.process(block);
    }
    std::printf("\nNoise alone, %.0f minutes, %s decoder: %llu channels opened\n", minutes, name(d),
                static_cast<unsigned long long>(band.opened_count()));
    // A single opening misses the goal, even if that channel closed again.
    return band.opened_count() == 0;
}

bool run_close(std::size_t chars, zeb::Decoder d) {
    // Filled by position: Mark, start, SNR, text. The two texts have different seeds, so
    // characters leaking from one station to the other count as errors.
    const std::vector<Station> st = {{1000, 0.5, 5, zeb::test::cer_text(chars, 601)},
                                     {1220, 1.3, 5, zeb::test::cer_text(chars, 602)}};
    const double len = length_s(st);
    const BandRun r = run_band(st, zeb::test::band_samples(st, len, 99), d);
    std::printf("\nTwo stations 220 Hz apart, +5 dB each, %s decoder: %llu channels opened\n", name(d),
                static_cast<unsigned long long>(r.opened));
    bool ok = true;
    for (std::size_t k = 0; k < st.size(); ++k) {
        const auto it = r.lines.text.find(k);
        const double e = cer(st[k].text, it == r.lines.text.end() ? "" : it->second);
        const double a = cer(st[k].text, alone_with(d, zeb::test::band_samples(st, len, 99, {k}), st[k].mark));
        std::printf("  Mark %4.0f: CER %.2f %% (alone: %.2f %%)\n", st[k].mark, e, a);
        // Judged on a fixed 2 % limit; the rate alone is only printed for comparison.
        ok = ok && e <= 2;
    }
    return ok;
}

double cpu_seconds() {
    // Processor time of the whole process, not wall time, so waiting for other programs doesn't
    // count.
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

void run_speed(zeb::Decoder d) {
    std::vector<Station> st = eight_stations(2000, 5);
    // All start together, so that their channels open during the warm-up and not in the timed
    // part.
    for (Station& s : st) s.start_s = 0;
    const std::vector<float> s = zeb::test::band_samples(st, 60, 3);
    zeb::BandConfig c;
    c.decoder = d;
    zeb::BandDecoder band(c);
    const std::size_t warm = 10 * SAMPLE_RATE; // all channels open by then
    band.process(std::span<const float>(s.data(), warm));
    const std::size_t open = band.channel_count();
    const double t0 = cpu_seconds();
    for (std::size_t i = warm; i < s.size(); i += 183)
        band.process(std::span<const float>(s.data() + i, std::min<std::size_t>(183, s.size() - i)));
    // Opening the channels is outside this time. If the 50 s of audio left take 0.5 s, that prints
    // as 100 x real time and 1.0 % of a core.
    const double cpu = cpu_seconds() - t0;
    const double audio = static_cast<double>(s.size() - warm) / SAMPLE_RATE;
    std::printf("\nSpeed, %s decoder, %zu channels open: %.0f x real time (%.1f %% of a core)\n", name(d), open,
                audio / cpu, 100 * cpu / audio);
}

long rss_kb() {
    std::ifstream f("/proc/self/status");
    for (std::string line; std::getline(f, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// One station on the air for a while at a random Mark, sent as it goes.
struct OnAir {
    // Keeps its state between blocks, so next() must be called exactly once per output sample.
    zeb::Modulator m;
    double amp = 0;
    std::size_t left = 0; // samples before it stops
};

void run_memory(zeb::Decoder d, double hours) {
    zeb::BandConfig c;
    c.decoder = d;
    zeb::BandDecoder band(c);
    std::mt19937 rng(8);
    // The noise has its own generator, so its sequence doesn't shift with the number of draws made
    // for stations.
    std::mt19937_64 nrng(9);
    std::normal_distribution<double> g(0.0, zeb::test::noise_sigma());
    std::vector<OnAir> air;
    std::vector<float> block(2048);
    const auto total = static_cast<std::size_t>(hours * 3600 * SAMPLE_RATE);
    const std::string text = zeb::test::cer_text(3000, 77);
    std::printf("\nMemory, %s decoder: an hour of 4 to 10 stations coming and going (1 to 3 minutes each)\n", name(d));
    std::printf("  minute  RSS (kB)  channels  opened so far\n");
    for (std::size_t done = 0, next_report = 0; done < total; done += block.size()) {
        // The target, 4 to 10, is drawn anew at every test: with 6 on the air, a draw of 8 adds
        // one and a draw of 5 stops. Below 4 it always adds, at 10 it never does.
        while (air.size() < 4 + rng() % 7) {
            OnAir a;
            // Whole Marks from 200 to 2499 with no spacing kept, so stations may overlap here.
            a.m.mark = static_cast<double>(200 + rng() % 2300);
            a.m.diddle = true;
            a.m.start();
            // substr throws when the offset is past the end, so `text` must hold at least 1999
            // characters for every draw to work.
            a.m.queue_text(text.substr(rng() % 2000, 1000));
            a.amp = zeb::test::station_amplitude(-4.0 + static_cast<double>(rng() % 15));
            a.left = (60 + rng() % 120) * SAMPLE_RATE;
            air.push_back(std::move(a));
        }
        for (float& x : block) {
            double v = g(nrng);
            for (OnAir& a : air) v += a.amp * a.m.next();
            x = static_cast<float>(v);
        }
        // `left` is unsigned, so it is clamped at 0 instead of wrapping round. A station with less
        // than a block left still sends the whole block.
        for (OnAir& a : air) a.left = a.left > block.size() ? a.left - block.size() : 0;
        std::erase_if(air, [](const OnAir& a) { return a.left == 0; });
        band.process(block);
        // True at the first block, then at the first block that starts at or after each
        // five-minute mark.
        if (done >= next_report) {
            std::printf("  %6.0f  %8ld  %8zu  %8llu\n", static_cast<double>(done) / SAMPLE_RATE / 60, rss_kb(),
                        band.channel_count(), static_cast<unsigned long long>(band.opened_count()));
            std::fflush(stdout);
            next_report += 5 * 60 * SAMPLE_RATE;
        }
    }
    std::printf("  %6.0f  %8ld  %8zu  %8llu\n", hours * 60, rss_kb(), band.channel_count(),
                static_cast<unsigned long long>(band.opened_count()));
}

} // namespace

int main(int argc, char** argv) {
    std::string only;
    std::size_t chars = 400;
    double hours = 1;
    std::vector<zeb::Decoder> decoders = {zeb::Decoder::Standard, zeb::Decoder::Sensitive};
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given last without its value fails this test and ends at the usage text with
        // status 2.
        if (a == "--only" && i + 1 < argc) only = argv[++i];
        else if (a == "--chars" && i + 1 < argc) chars = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--hours" && i + 1 < argc) hours = std::strtod(argv[++i], nullptr);
        else if (a == "--decoder" && i + 1 < argc) {
            const std::string w = argv[++i];
            decoders = {w == "sensitive" ? zeb::Decoder::Sensitive : zeb::Decoder::Standard};
        } else {
            std::fprintf(stderr, "uso: zeb-band [--only eight|noise|close|speed|memory] [--chars N] [--hours H] "
                                 "[--decoder standard|sensitive]\n");
            return 2;
        }
    }
    // Only eight, close and noise can clear this; speed and memory just print their figures.
    bool ok = true;
    for (zeb::Decoder d : decoders) {
        if (only.empty() || only == "eight")
            for (unsigned seed : {1u, 2u, 3u}) ok = run_eight(chars, d, seed) && ok;
        if (only.empty() || only == "close") ok = run_close(chars, d) && ok;
        if (only.empty() || only == "noise") ok = run_noise(d) && ok;
        if (only.empty() || only == "speed") run_speed(d);
        if (only.empty() || only == "memory") run_memory(d, hours);
    }
    std::printf("\n%s\n", ok ? "all goals met" : "SOME GOALS MISSED");
    return ok ? 0 : 1;
}
