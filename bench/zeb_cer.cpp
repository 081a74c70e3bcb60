// zeb-cer: character error rate of the receiver on white Gaussian noise.
//
// Makes one recording per SNR (-12 ... +10 dB in 2500 Hz; fixed seeds) of
// the same text sent by the program's own modulator (2125/2295 Hz, 45.45 baud,
// 1.5 stop bits), decodes each with `zeb-tty-cli decode --squelch 0`, with
// minimodem when it is installed, and in process with the standard and the
// sensitive detector (squelch 0, no AFC), and prints the character error
// rate of each: edit distance to the sent text / its length. Then the two
// detectors side by side on selective fading, on a slow drift (with AFC) and
// on pure noise (default squelch: characters printed per minute).
//
// Then as a station hears them, each decoder at its defaults (squelch 600,
// AFC on) through `zeb-tty-cli decode`, beside minimodem: transmissions
// sent by minimodem (the program's own modulator without it), each with a
// second of band noise before and after it, in white noise ("bursts"); ten
// minutes of noise alone ("noise10"); the two-path Watterson channel of
// ITU-R F.1487, moderate and disturbed ("watterson").
//
//   zeb-cer [--chars N] [--seed S] [--keep DIR] [--cli PATH]
//           [--only white|fading|drift|noise|bursts|noise10|watterson|calls]
//
// --keep DIR keeps the recordings and the sent text (testo.txt) in DIR.
// --seed S draws other texts, noise and fading (held-out recordings).
#include "dsp/demodulator.h"
#include "dsp/modulator.h"
#include "dsp/sensitive_demodulator.h"
#include "spectrum/afc.h"
#include "spectrum/spectrum.h"
#include "support/cer_measure.h"
#include "support/cer_signal.h"
#include "support/watterson.h"
#include "wav/wav.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <complex>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Tone amplitude `amp` plus white noise whose power in 2500 Hz (of the
// 5512.5 Hz band) stands `snr_db` below the tone's power amp^2 / 2.
bool write_noisy(const fs::path& path, const std::vector<double>& clean, double snr_db, unsigned seed) {
    const double amp = 0.05;
    const double in_band = 2500.0 / (zeb::SAMPLE_RATE / 2.0);
    const double sigma = std::sqrt(amp * amp / 2.0 / std::pow(10.0, snr_db / 10.0) / in_band);
    std::mt19937_64 rng(seed);
    std::normal_distribution<double> g(0.0, sigma);
    std::vector<float> s(clean.size());
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(amp * clean[i] + g(rng));
    auto w = zeb::WavWriter::create(path);
    if (!w) {
        std::fprintf(stderr, "zeb-cer: %s: %s\n", path.c_str(), w.error().c_str());
        return false;
    }
    w.value().write(s);
    w.value().finish();
    return true;
}

// Standard output of a program, or nothing when it cannot run or fails.
std::optional<std::string> capture(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

std::string without_cr(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '\r') out += c;
    return out;
}

std::string percent(std::optional<std::string> decoded, const std::string& ref) {
    if (!decoded) return "      -";
    const double cer = static_cast<double>(zeb::test::edit_distance(ref, without_cr(*decoded))) / static_cast<double>(ref.size());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%6.2f%%", 100.0 * cer);
    return buf;
}

bool have_minimodem() {
    return capture({"sh", "-c", "command -v minimodem"}).has_value();
}

// Codes of `text` as the modulator sends them: two LTRS first.
std::vector<std::uint8_t> codes_of(const std::string& text) {
    zeb::BaudotEncoder enc;
    std::vector<std::uint8_t> codes = {zeb::LTRS, zeb::LTRS};
    for (char c : text) enc.encode(static_cast<char32_t>(static_cast<unsigned char>(c)), codes);
    return codes;
}

// Rayleigh fading gain by a sum of sinusoids: unit mean power, Doppler spread fd.
class Fader {
public:
    Fader(double fd, unsigned seed) {
        std::mt19937_64 rng(seed);
        std::uniform_real_distribution<double> u(0.0, 2 * std::numbers::pi);
        for (auto& p : paths_) p = {fd * std::cos(u(rng)), u(rng)};
    }
    std::complex<double> at(double t) const {
        std::complex<double> g;
        for (const auto& p : paths_) g += std::polar(1.0, 2 * std::numbers::pi * p.first * t + p.second);
        return g / std::sqrt(static_cast<double>(paths_.size()));
    }

private:
    std::array<std::pair<double, double>, 24> paths_{};
};

struct Channel {
    double doppler = 0;       // 0: no fading; else each tone faded on its own
    double drift_hz_min = 0;  // frequency drift of both tones
    unsigned seed = 1;
};

// Phase-continuous AFSK of `codes` at 45.45 baud, 1.5 stop bits, one second
// of Mark before and after, through the channel (without noise).
std::vector<double> transmit(const std::vector<std::uint8_t>& codes, const Channel& ch) {
    struct El { bool mark; double bits; };
    std::vector<El> els = {{true, 45.45}};
    for (std::uint8_t c : codes) {
        els.push_back({false, 1});
        for (int b = 0; b < 5; ++b) els.push_back({((c >> b) & 1) != 0, 1});
        els.push_back({true, 1.5});
    }
    els.push_back({true, 45.45});
    const Fader fm(ch.doppler, ch.seed * 2 + 1), fs(ch.doppler, ch.seed * 2 + 2);
    std::vector<double> out;
    double phase = 0, end = 0;
    std::size_t n = 0;
    for (const El& e : els) {
        end += e.bits * zeb::SAMPLE_RATE / 45.45;
        for (; static_cast<double>(n) < end; ++n) {
            const double t = static_cast<double>(n) / zeb::SAMPLE_RATE;
            const double f = (e.mark ? 2125.0 : 2295.0) + ch.drift_hz_min * t / 60.0;
            phase += 2 * std::numbers::pi * f / zeb::SAMPLE_RATE;
            if (phase > 2 * std::numbers::pi) phase -= 2 * std::numbers::pi;
            std::complex<double> g = 1;
            if (ch.doppler > 0) g = e.mark ? fm.at(t) : fs.at(t);
            out.push_back((g * std::polar(1.0, phase)).real());
        }
    }
    return out;
}

zeb::DemodSettings settings_for(double squelch, bool afc) {
    zeb::DemodSettings ds;
    ds.squelch = squelch;
    ds.afc = afc;
    return ds;
}

struct Pair {
    std::string standard, sensitive;
};

Pair both(const std::vector<float>& s, double squelch, bool afc) {
    const zeb::DemodSettings ds = settings_for(squelch, afc);
    return {zeb::test::receive_alone<zeb::Demodulator>(s, ds), zeb::test::receive_alone<zeb::SensitiveDemodulator>(s, ds)};
}

struct Options {
    std::size_t chars = 4000;
    unsigned seed = 0;
    std::optional<fs::path> keep;
    std::string cli = ZEB_CLI;
    std::string only;
};

// Samples of a 16-bit or float WAV file as doubles (full scale 1).
std::optional<std::vector<double>> wav_doubles(const fs::path& f) {
    auto r = zeb::read_wav(f);
    if (!r) return std::nullopt;
    return std::vector<double>(r.value().begin(), r.value().end());
}

// One transmission as a tone of amplitude 1: minimodem's when it is
// installed, else the program's own modulator after a fifth of a second of
// Mark (a station keying up).
std::vector<double> transmission(const std::string& text, const fs::path& dir, bool mm) {
    if (mm) {
        const fs::path t = dir / "tx.txt", w = dir / "tx.wav";
        if (std::FILE* f = std::fopen(t.c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        const std::string cmd = "minimodem --tx rtty -M 2125 -S 2295 -R 11025 -f '" + w.string() + "' < '" + t.string() + "'";
        if (capture({"sh", "-c", cmd}))
            if (auto s = wav_doubles(w)) return *s;
    }
    zeb::Modulator m;
    std::vector<double> out;
    m.diddle = false;
    for (unsigned i = 0; i < zeb::SAMPLE_RATE / 5; ++i) out.push_back(m.next());
    m.diddle = true;
    m.start();
    m.queue_text(text);
    while (!m.bits.empty() || m.level) out.push_back(m.next());
    for (int i = 0; i < 1820; ++i) out.push_back(m.next());
    return out;
}

// The text in transmissions of three lines, each with a second of silence
// before and after it (the noise comes later, over all of it).
std::vector<double> bursts_of(const std::string& text, const fs::path& dir, bool mm) {
    std::vector<double> out(zeb::SAMPLE_RATE, 0.0);
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t to = from;
        for (int lines = 0; lines < 3 && to < text.size(); ++lines) to = text.find('\n', to) + 1;
        const auto tx = transmission(text.substr(from, to - from), dir, mm);
        out.insert(out.end(), tx.begin(), tx.end());
        out.insert(out.end(), zeb::SAMPLE_RATE, 0.0);
        from = to;
    }
    return out;
}

struct Decoded {
    std::optional<std::string> standard, sensitive, open, minimodem;
};

// Each decoder at its defaults on one file; `open` is the sensitive one
// with the squelch open.
Decoded decode_all(const Options& o, const fs::path& f, bool mm) {
    Decoded d;
    d.standard = capture({o.cli, "decode", f.string()});
    d.sensitive = capture({o.cli, "decode", "--decoder", "sensitive", f.string()});
    d.open = capture({o.cli, "decode", "--decoder", "sensitive", "--squelch", "0", f.string()});
    if (mm) d.minimodem = capture({"minimodem", "--rx", "rtty", "-M", "2125", "-S", "2295", "-q", "-f", f.string()});
    return d;
}

bool write_samples(const fs::path& f, const std::vector<float>& s) {
    auto w = zeb::WavWriter::create(f);
    if (!w) return false;
    w.value().write(s);
    w.value().finish();
    return true;
}

bool run_bursts(const Options& o, const fs::path& dir) {
    const bool mm = have_minimodem();
    const std::string text = zeb::test::cer_text(2224, 3000 + o.seed);
    const auto clean = bursts_of(text, dir, mm);
    if (std::FILE* t = std::fopen((dir / "testo-bursts.txt").c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), t);
        std::fclose(t);
    }
    std::printf("\nTransmissions with a second of noise before and after each (%s), white noise, defaults "
                "(squelch 600, AFC). %zu characters, %.0f s per file\n",
                mm ? "minimodem" : "own modulator", text.size(), static_cast<double>(clean.size()) / zeb::SAMPLE_RATE);
    std::printf("SNR (2500 Hz)  minimodem  standard  sensitive  sensitive, squelch 0\n");
    for (int snr = -12; snr <= 10; snr += 2) {
        const fs::path f = dir / ("bursts" + std::to_string(snr) + "dB.wav");
        if (!write_samples(f, zeb::test::cer_noisy(clean, snr, 5000 + 100 * o.seed + static_cast<unsigned>(snr + 12))))
            return false;
        const Decoded d = decode_all(o, f, mm);
        std::printf("%6d dB      %s   %s    %s    %s\n", snr, mm ? percent(d.minimodem, text).c_str() : "(missing)",
                    percent(d.standard, text).c_str(), percent(d.sensitive, text).c_str(), percent(d.open, text).c_str());
        std::fflush(stdout);
    }
    return true;
}

std::size_t printed(const std::optional<std::string>& s) {
    if (!s) return 0;
    return static_cast<std::size_t>(std::count_if(s->begin(), s->end(), [](char c) { return c != '\r' && c != '\n'; }));
}

bool run_noise10(const Options& o, const fs::path& dir) {
    const std::vector<double> silence(static_cast<std::size_t>(600 * zeb::SAMPLE_RATE), 0.0);
    std::printf("\nNoise alone, 10 minutes (the noise of the 0 dB files), defaults: characters printed\n");
    std::printf("seed   standard  sensitive\n");
    for (unsigned seed : {21u, 22u}) {
        const fs::path f = dir / ("noise10-" + std::to_string(seed + 100 * o.seed) + ".wav");
        if (!write_samples(f, zeb::test::cer_noisy(silence, 0, seed + 100 * o.seed))) return false;
        const Decoded d = decode_all(o, f, false);
        std::printf("%4u   %8zu   %8zu\n", seed + 100 * o.seed, printed(d.standard), printed(d.sensitive));
        std::fflush(stdout);
    }
    return true;
}

// Calls sent three times ("CQ CQ DE call call call K"), each its own
// transmission with noise around it, at -12, -10 and -8 dB: how often the
// sensitive decoder's combined call (--calls) is right, against the best
// of the three single copies; and how many other (wrong) calls it offered.
std::vector<std::string> words_of(const std::string& line) {
    std::vector<std::string> w;
    std::string cur;
    for (char c : line + " ") {
        if (c == ' ' || c == '\r' || c == '\n') {
            if (!cur.empty()) w.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    return w;
}

bool run_calls(const Options& o, const fs::path& dir) {
    const bool mm = have_minimodem();
    std::mt19937 rng(7000 + o.seed);
    auto pick = [&](const char* set) { return set[rng() % std::strlen(set)]; };
    std::vector<std::string> calls;
    for (int i = 0; i < 100; ++i) {
        std::string c;
        c += pick("DFGIKOS"), c += pick("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), c += pick("0123456789");
        for (unsigned n = 0, len = 2 + rng() % 2; n < len; ++n) c += pick("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        calls.push_back(c);
    }
    std::printf("\nRepeated calls: 100 CQ calls, each call sent three times, sensitive decoder at its defaults\n");
    std::printf("SNR (2500 Hz)  best single copy  combined (--calls)  other calls offered\n");
    for (int snr : {-12, -10, -8}) {
        std::array<int, 3> single{};
        int combined = 0, other = 0;
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const std::string& c = calls[i];
            std::vector<double> clean(zeb::SAMPLE_RATE, 0.0);
            const auto tx = transmission("CQ CQ DE " + c + " " + c + " " + c + " K\n", dir, mm);
            clean.insert(clean.end(), tx.begin(), tx.end());
            clean.insert(clean.end(), zeb::SAMPLE_RATE, 0.0);
            // With --keep, each recording, its text and its calls stay (call-SNR-N.wav, ...).
            const std::string tag = o.keep ? std::to_string(snr) + "-" + std::to_string(i) : std::string();
            const fs::path f = dir / ("call" + tag + ".wav"), list = dir / ("calls" + tag + ".txt");
            const unsigned seed = 8000 + 1000 * o.seed + 10 * static_cast<unsigned>(i) + static_cast<unsigned>(snr + 12);
            if (!write_samples(f, zeb::test::cer_noisy(clean, snr, seed))) return false;
            const auto text = capture({o.cli, "decode", "--decoder", "sensitive", "--calls", list.string(), f.string()});
            if (!text) return false;
            if (o.keep) std::ofstream(dir / ("text" + tag + ".txt"), std::ios::binary) << c << '\n' << *text;
            // The copies as received: the words that agree with the call in
            // at least half of its characters, in order.
            std::vector<std::string> copies;
            for (const std::string& w : words_of(*text)) {
                std::size_t same = 0;
                for (std::size_t j = 0; j < std::min(w.size(), c.size()); ++j) same += w[j] == c[j] ? 1 : 0;
                if (w.size() == c.size() && 2 * same >= c.size()) copies.push_back(w);
            }
            for (std::size_t k = 0; k < 3 && k < copies.size(); ++k) single[k] += copies[k] == c ? 1 : 0;
            std::ifstream in(list);
            std::string line;
            while (std::getline(in, line)) ++(line == c ? combined : other);
        }
        std::printf("%6d dB      %3d %%              %3d %%                %3d\n", snr,
                    *std::max_element(single.begin(), single.end()), combined, other);
        std::fflush(stdout);
    }
    return true;
}

bool run_watterson(const Options& o, const fs::path& dir) {
    const bool mm = have_minimodem();
    const std::string text = zeb::test::cer_text(std::max<std::size_t>(o.chars / 2, 200), 4000 + o.seed);
    const auto tx = zeb::test::afsk_analytic(codes_of(text));
    if (std::FILE* t = std::fopen((dir / "testo-watterson.txt").c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), t);
        std::fclose(t);
    }
    std::printf("\nTwo-path Watterson fading (ITU-R F.1487), SNR against the mean received power, defaults. "
                "%zu characters\n",
                text.size());
    std::printf("channel          SNR   minimodem  standard  sensitive  sensitive, squelch 0\n");
    const struct {
        const char* name;
        zeb::test::Watterson ch;
    } channels[] = {{"moderate", zeb::test::WATTERSON_MODERATE}, {"disturbed", zeb::test::WATTERSON_DISTURBED}};
    for (const auto& c : channels) {
        zeb::test::Watterson ch = c.ch;
        ch.seed += 10 * o.seed;
        const auto faded = zeb::test::watterson(tx, ch);
        for (int snr : {10, 20, 30}) {
            const fs::path f = dir / (std::string(c.name) + std::to_string(snr) + "dB.wav");
            if (!write_samples(f, zeb::test::cer_noisy(faded, snr, 6000 + 100 * o.seed + static_cast<unsigned>(snr))))
                return false;
            const Decoded d = decode_all(o, f, mm);
            std::printf("%-14s %3d dB   %s   %s    %s    %s\n", c.name, snr,
                        mm ? percent(d.minimodem, text).c_str() : "(missing)", percent(d.standard, text).c_str(),
                        percent(d.sensitive, text).c_str(), percent(d.open, text).c_str());
            std::fflush(stdout);
        }
    }
    return true;
}

bool run_white(const Options& o, const fs::path& dir, const std::string& text, const std::vector<double>& clean) {
    const bool mm = have_minimodem();
    std::printf("\nWhite noise, squelch 0. %zu characters, %.0f s of audio per file\n", text.size(),
                static_cast<double>(clean.size()) / zeb::SAMPLE_RATE);
    std::printf("SNR (2500 Hz)  minimodem  CLI (standard)  standard  sensitive\n");
    bool ok = true;
    for (int snr = -12; snr <= 10; snr += 2) {
        const fs::path f = dir / ("cer" + std::to_string(snr) + "dB.wav");
        const unsigned seed = 1000 + static_cast<unsigned>(snr + 12);
        if (!write_noisy(f, clean, snr, seed)) return false;
        const auto ours = capture({o.cli, "decode", "--squelch", "0", "--no-afc", f.string()});
        if (!ours) ok = false;
        std::optional<std::string> theirs;
        if (mm) theirs = capture({"minimodem", "--rx", "rtty", "-M", "2125", "-S", "2295", "-q", "-f", f.string()});
        auto samples = zeb::read_wav(f);
        if (!samples) return false;
        const Pair p = both(samples.value(), 0, false);
        std::printf("%6d dB      %s     %s      %s    %s\n", snr, mm ? percent(theirs, text).c_str() : "(missing)",
                    percent(ours, text).c_str(), percent(p.standard, text).c_str(),
                    percent(p.sensitive, text).c_str());
        std::fflush(stdout);
    }
    return ok;
}

void run_fading(const std::string& text) {
    std::printf("\nSelective fading (Rayleigh, each tone on its own, 1 Hz Doppler), squelch 0\n");
    std::printf("SNR (2500 Hz)  standard  sensitive\n");
    Channel ch;
    ch.doppler = 1.0;
    ch.seed = 7;
    const auto clean = transmit(codes_of(text), ch);
    for (int snr = 0; snr <= 30; snr += 5) {
        const Pair p = both(zeb::test::cer_noisy(clean, snr, 3000 + static_cast<unsigned>(snr)), 0, false);
        std::printf("%6d dB      %s    %s\n", snr, percent(p.standard, text).c_str(), percent(p.sensitive, text).c_str());
        std::fflush(stdout);
    }
}

void run_drift(const std::string& text) {
    Channel ch;
    ch.drift_hz_min = 10;
    const auto clean = transmit(codes_of(text), ch);
    std::printf("\nDrift 10 Hz/min (%.0f Hz over the file), AFC on, squelch 0\n",
                10.0 * static_cast<double>(clean.size()) / zeb::SAMPLE_RATE / 60.0);
    std::printf("SNR (2500 Hz)  standard  sensitive\n");
    for (int snr = -8; snr <= 4; snr += 4) {
        const Pair p = both(zeb::test::cer_noisy(clean, snr, 4000 + static_cast<unsigned>(snr + 8)), 0, true);
        std::printf("%6d dB      %s    %s\n", snr, percent(p.standard, text).c_str(), percent(p.sensitive, text).c_str());
        std::fflush(stdout);
    }
}

void run_noise() {
    const double minutes = 5;
    const std::vector<double> silence(static_cast<std::size_t>(minutes * 60 * zeb::SAMPLE_RATE), 0.0);
    std::printf("\nPure noise (%.0f min, the noise of the 0 dB file), default squelch, AFC on: characters per minute\n",
                minutes);
    std::printf("seed   standard  sensitive\n");
    for (unsigned seed : {11u, 12u, 13u}) {
        const Pair p = both(zeb::test::cer_noisy(silence, 0, seed), zeb::DemodSettings{}.squelch, true);
        std::printf("%4u   %8.1f   %8.1f\n", seed, static_cast<double>(p.standard.size()) / minutes,
                    static_cast<double>(p.sensitive.size()) / minutes);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--chars" && i + 1 < argc) o.chars = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--keep" && i + 1 < argc) o.keep = argv[++i];
        else if (a == "--cli" && i + 1 < argc) o.cli = argv[++i];
        else if (a == "--only" && i + 1 < argc) o.only = argv[++i];
        else if (a == "--seed" && i + 1 < argc) o.seed = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
        else {
            std::fprintf(stderr, "uso: zeb-cer [--chars N] [--seed S] [--keep DIR] [--cli PATH] "
                                 "[--only white|fading|drift|noise|bursts|noise10|watterson|calls]\n");
            return 2;
        }
    }
    fs::path dir;
    if (o.keep) {
        dir = *o.keep;
        fs::create_directories(dir);
    } else {
        std::string t = (fs::temp_directory_path() / "zeb-cer-XXXXXX").string();
        if (!mkdtemp(t.data())) return 1;
        dir = t;
    }
    const std::string text = zeb::test::cer_text(o.chars, 2024);
    if (o.keep) {
        if (std::FILE* t = std::fopen((dir / "testo.txt").c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), t);
            std::fclose(t);
        }
    }
    int status = 0;
    if (o.only.empty() || o.only == "white")
        if (!run_white(o, dir, text, zeb::test::cer_modulate(text))) status = 1;
    // The fading and drift runs use a quarter of the text: drift over the
    // whole of it would leave the band.
    const std::string part = zeb::test::cer_text(std::max<std::size_t>(o.chars / 4, 200), 2025);
    if (o.only.empty() || o.only == "fading") run_fading(part);
    if (o.only.empty() || o.only == "drift") run_drift(part);
    if (o.only.empty() || o.only == "noise") run_noise();
    if ((o.only.empty() || o.only == "bursts") && !run_bursts(o, dir)) status = 1;
    if ((o.only.empty() || o.only == "noise10") && !run_noise10(o, dir)) status = 1;
    if ((o.only.empty() || o.only == "watterson") && !run_watterson(o, dir)) status = 1;
    if ((o.only.empty() || o.only == "calls") && !run_calls(o, dir)) status = 1;
    if (!o.keep) fs::remove_all(dir);
    return status;
}
