// zeb-tty-cli decode, byte for byte, on every recording the other tests use
// and on noisy recordings in every layout the reader takes. The expected
// texts in tests/cli/golden/ are what the tool printed when they were made;
// a change that means to alter decoding rewrites them with
//   ZEB_GOLDEN_UPDATE=1 ctest -R CliGolden
// and says why in its commit.
#include "cli_run.h"

#include "dsp/modulator.h"
#include "support/cer_signal.h"
#include "wav/wav.h"
#include "wav/wav_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zeb {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::run_cli;
using test::run_program;

// The expected texts are in the source tree and not in the temporary directory, so an update run
// changes files in the checkout.
const fs::path GOLDEN = fs::path(ZEB_SOURCE_DIR) / "tests/cli/golden";

bool have_minimodem() {
    return std::system("command -v minimodem >/dev/null 2>&1") == 0;
}

// A recording and the decode options it is read with.
struct Recording {
    // The name is also the stem of the temporary WAV, so it has to be unique across a list. A
    // repeated name would make two recordings share one golden file.
    std::string name; // the golden file's stem
    // Creation is deferred: building the list writes nothing, and check_all calls make just before
    // decoding. The function must leave a recording at wav, and dir is the working directory for a
    // program it runs.
    std::function<void(const fs::path& wav, const fs::path& dir)> make;
    std::vector<std::string> decode;
};

// The space appended to the input closes the last word inside the loop, so no flush is needed
// afterwards. Runs of spaces and an empty string produce no words.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> v;
    std::string cur;
    for (char c : s + ' ') {
        if (c != ' ') {
            cur += c;
        } else if (!cur.empty()) {
            v.push_back(cur);
            cur.clear();
        }
    }
    return v;
}

// Plain xorshift: the same numbers with every compiler and library.
struct Xorshift {
    // The state must start nonzero, because shifts and exclusive-ors of zero stay zero and the
    // generator would return 0 for good.
    std::uint64_t x;
    std::uint64_t next() {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    }
    // Sum of four uniforms, centred: close enough to Gaussian for channel
    // noise, and exact in every floating-point unit. Variance 1.
    double noise() {
        // Each term is the top 16 bits of a draw, 0 to 65535, so the sum is an exact integer
        // before the final division. Its mean is 131070 and the result stays within about ±3.46,
        // so there are no rare large peaks as in true Gaussian noise.
        double sum = 0;
        for (int i = 0; i < 4; ++i)
            sum += static_cast<double>(next() >> 48);
        constexpr double mean = 4 * 65535.0 / 2;
        constexpr double sd = 37837.2; // sqrt(4 * (65536^2 - 1) / 12)
        return (sum - mean) / sd;
    }
};

// The result depends on the seed, the sizes and the order of the alphabet, so changing any of them
// changes the recordings and their golden texts. Each line has width characters plus a newline: 4
// lines of 40 give 164 characters.
std::string random_text(std::uint64_t seed, int lines, int width) {
    Xorshift rng{seed};
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,/?-";
    std::string t;
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < width; ++i)
            t += alphabet[rng.next() % alphabet.size()];
        t += '\n';
    }
    return t;
}

// How a noisy recording is stored.
struct Layout {
    const char* name;
    unsigned tag; // 1 integer, 3 float, 0xFFFE extensible float
    unsigned channels;
    std::uint32_t rate;
    unsigned bits;
    bool data_first;
};

void put_sample(Bytes& b, const Layout& l, double x) {
    const double c = std::clamp(x, -1.0, 1.0);
    if (l.tag != 1) {
        // Floating-point samples are stored unclamped, so noise peaks beyond ±1 survive. Four
        // bytes are written whatever l.bits says, so a float layout has to declare 32 bits for its
        // header to agree with its data.
        test::put_le(b, std::bit_cast<std::uint32_t>(static_cast<float>(x)), 4);
        return;
    }
    const double full = std::ldexp(1.0, static_cast<int>(l.bits) - 1);
    // Scaling by full - 1 keeps both ends in range. At 16 bits full is 32768, so 1.0 becomes 32767
    // and -1.0 becomes -32767. Adding 0.5 before floor rounds to the nearest step.
    const auto v = static_cast<std::int64_t>(std::floor(c * (full - 1) + 0.5));
    // WAV stores 8-bit samples unsigned with silence at 128, so -127 to 127 becomes 1 to 255.
    // Wider samples are signed, and converting a negative value to uint64_t keeps the two's
    // complement low bytes that put_le needs.
    if (l.bits == 8)
        b.push_back(static_cast<std::uint8_t>(v + 128));
    else
        test::put_le(b, static_cast<std::uint64_t>(v), static_cast<int>(l.bits / 8));
}

// `text` as 45.45 baud AFSK at `mark`, in white noise at `snr_db` measured in
// 2500 Hz, stored in `layout`. The modulator runs at the internal rate, so
// its tones and speed are scaled to come out right at the file's rate; the
// other channels carry unrelated noise.
Bytes noisy_wav(const std::string& text, double mark, double snr_db, std::uint64_t seed,
                const Layout& layout) {
    // At 44100 Hz, with an internal rate of 11025, k is 0.25 and a Mark of 2125 Hz is generated as
    // 531.25 Hz. Played four times faster, it is 2125 Hz again, and shift and baud follow the same
    // rule.
    const double k = static_cast<double>(SAMPLE_RATE) / layout.rate;
    Modulator m;
    m.mark = mark * k;
    m.shift = 170 * k;
    m.baud = 45.45 * k;
    const double amp = 0.4;
    const double snr = std::pow(10.0, snr_db / 10);
    // A sine of amplitude amp has power amp²/2, and dividing by snr gives the noise power allowed
    // in 2500 Hz. White noise spreads up to half the file's rate, so the power is scaled to that
    // width. At 11025 Hz and 0 dB: 0.08 * 5512.5 / 2500 = 0.1764, so sigma is 0.42.
    const double sigma = std::sqrt(amp * amp / 2 / snr * (layout.rate / 2.0) / 2500);
    Xorshift rng{seed};
    Bytes body;
    // Writes one sample per channel, interleaved as WAV requires, with the signal in the first.
    // All channels draw from the same generator, so the number of channels and the order of these
    // calls affect the noise in every later frame.
    auto frame = [&](double s) {
        put_sample(body, layout, s + sigma * rng.noise());
        for (unsigned c = 1; c < layout.channels; ++c)
            put_sample(body, layout, 0.3 * rng.noise());
    };
    for (std::uint32_t i = 0; i < layout.rate / 2; ++i) // half a second of noise first
        frame(0);
    m.start();
    m.queue_text(text);
    m.queue_code(LTRS);
    // The queue can be empty while the modulator still has a nonzero level, so both are tested.
    // Stopping on the queue alone could cut off the end of the transmission.
    while (!m.bits.empty() || m.level)
        frame(amp * m.next());
    for (std::uint32_t i = 0; i < layout.rate / 4; ++i)
        frame(0);

    test::Chunk format = layout.tag == 0xFFFE ? test::fmt_ext(3, layout.channels, layout.rate, layout.bits)
                                              : test::fmt(layout.tag, layout.channels, layout.rate, layout.bits);
    // Chunk order is free here on purpose: with the data first, the reader meets the samples
    // before it knows their format.
    if (layout.data_first) return test::riff({test::data(std::move(body)), format});
    return test::riff({format, test::data(std::move(body))});
}

const std::string TEXT = "CQ CQ CQ DE IK2ABC IK2ABC PSE K\n"
                         "UR RST 599 599 NAME ORSO QTH ROMA 73\n"
                         "RYRYRYRYRY THE QUICK BROWN FOX 0123456789 ?/-.,\n";

// The layouts of the reader's seed files.
const Layout LAYOUTS[] = {
    {"pcm16_mono_11025", 1, 1, 11025, 16, false}, {"pcm8_stereo_8000", 1, 2, 8000, 8, false},
    {"pcm24_44100", 1, 1, 44100, 24, false},      {"pcm32_22050_data_first", 1, 1, 22050, 32, true},
    {"float_stereo_11025", 3, 2, 11025, 32, false}, {"float_ext_48000", 0xFFFE, 1, 48000, 32, false},
};

std::vector<Recording> our_recordings() {
    std::vector<Recording> v;
    // The encode/decode pairs of the command-line tests.
    const struct {
        const char *name, *encode, *decode;
        std::string text;
    } pairs[] = {
        {"enc_plain", "", "", "CQ CQ DE IZ0ABC 599 73\nRYRY -?:().,/'$!#&\";\n"},
        {"enc_lower", "", "", "lower case 1st\n"},
        {"enc_reverse", "--reverse", "--reverse", "REVERSED TONES 123\n"},
        {"enc_reverse_read_normal", "--reverse", "", "REVERSED TONES 123\n"},
        {"enc_ita2", "--ita2", "--ita2", "ITA2 +=' 1/2\n"},
        {"enc_ita2_read_us", "--ita2", "", "+="},
        {"enc_baud50", "--baud 50", "--baud=50", "FIFTY BAUD 50\n"},
        {"enc_baud75", "--baud=75", "--baud 75", "SEVENTY FIVE 75\n"},
        {"enc_no_uos", "--no-uos", "--no-uos", "1 2 3\n"},
        {"enc_no_uos_read_uos", "--no-uos", "", "1 2 3"},
        {"enc_stop1", "--stop-bits 1", "", "ONE STOP BIT\n"},
        {"enc_stop2", "--stop-bits=2", "", "TWO STOP BITS\n"},
        {"enc_wide", "--mark 1275 --shift 850", "--mark 1275 --shift 850", "WIDE SHIFT 850\n"},
        {"enc_odd_tones", "--mark=915.5 --shift=200", "--mark 915.5 --shift 200", "ODD TONES\n"},
        {"enc_quiet_no_afc", "--level 0.02", "--no-afc", "QUIET 0.02\n"},
        {"enc_quiet_bpf", "--level 0.02", "--bpf", "QUIET BAND PASS\n"},
        {"enc_no_atc_squelch0", "", "--no-atc --squelch 0", "RYRY NO ATC\n"},
        {"enc_bell_cr", "", "", "BELL\a AND CR\r\nDROPPED"},
        {"enc_tab_utf8", "", "", "TAB\tAND \xC3\xA0 DROPPED"},
        {"enc_empty", "", "", ""},
        {"enc_e2e_text", "", "", TEXT},
        {"enc_long", "", "", "PRIMA RIGA\n" + std::string(3050, '\n') + "ULTIMA RIGA\n"},
    };
    for (const auto& p : pairs) {
        // The lambda runs after this function has returned and pairs is gone, so it captures its
        // own copies of both strings.
        const std::string encode = p.encode, text = p.text;
        v.push_back({p.name,
                     [encode, text](const fs::path& wav, const fs::path& dir) {
                         auto args = words(encode);
                         args.insert(args.begin(), "encode");
                         args.push_back(wav.string());
                         const auto r = run_cli(args, text, dir);
                         // ASSERT_EQ returns from this lambda only, not from the test. The
                         // existence check in check_all then stops the run if no file was made.
                         ASSERT_EQ(r.status, 0) << r.err;
                     },
                     words(p.decode)});
    }
    // Noise: a sweep of signal-to-noise ratios in the tool's own format, then
    // every stored layout, then a signal off the default Mark for AFC.
    auto noisy = [&](std::string name, std::string text, double mark, double snr, std::uint64_t seed,
                     const Layout& l, std::vector<std::string> decode) {
        // Captures by value for the same reason as above, including a copy of the layout. The
        // samples are generated only when make is called, so the list itself stays small.
        v.push_back({std::move(name),
                     [=](const fs::path& wav, const fs::path& dir) {
                         test::ScopedDataDir::write(wav, [&] {
                             const Bytes b = noisy_wav(text, mark, snr, seed, l);
                             return std::string(b.begin(), b.end());
                         }());
                         (void)dir;
                     },
                     std::move(decode)});
    };
    const std::string random = random_text(20240601, 4, 40);
    // The seed follows the ratio, from 37 at 20 dB down to 11 at -6 dB, so each step has its own
    // noise. Adding 10 before the cast keeps the value from going negative.
    for (int snr : {20, 6, 0, -3, -6})
        noisy("noise_snr" + std::to_string(snr), random, 2125, snr, 7 + static_cast<unsigned>(snr + 10),
              LAYOUTS[0], {});
    for (const Layout& l : LAYOUTS)
        noisy(std::string("noise_") + l.name, TEXT, 2125, 3, 99, l, {});
    for (const Layout& l : LAYOUTS)
        noisy(std::string("noise_afc_") + l.name, TEXT, 2145, 6, 5, l, {});
    // Text, tones, noise and layout match noise_afc_pcm16_mono_11025, so the two recordings are
    // identical and only --no-afc separates their golden texts.
    noisy("noise_afc_off", TEXT, 2145, 6, 5, LAYOUTS[0], {"--no-afc"});
    noisy("noise_bpf", random, 2125, -3, 11, LAYOUTS[0], {"--bpf"});
    noisy("noise_squelch0", random, 2125, 0, 12, LAYOUTS[0], {"--squelch", "0"});
    noisy("noise_no_atc", random, 2125, 0, 13, LAYOUTS[0], {"--no-atc"});
    // The reader's seed files as they are.
    for (const Layout& l : LAYOUTS) {
        const fs::path seed =
            fs::path(ZEB_SOURCE_DIR) / "tests/fuzz/corpus/fuzz_read_wav" / (std::string(l.name) + ".wav");
        // copy_file throws if the target already exists, so this relies on the unique names and
        // the new temporary directory.
        v.push_back({std::string("corpus_") + l.name,
                     [seed](const fs::path& wav, const fs::path&) { fs::copy_file(seed, wav); }, {}});
    }
    return v;
}

std::vector<Recording> minimodem_recordings() {
    std::vector<Recording> v;
    const std::string texts[] = {
        "CQ CQ CQ DE IZ0ABC IZ0ABC PSE K\n",
        "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789\n-?:().,/'$!#&\";\n",
        "UR RST 599 599 NR 001 001\nQTH ROMA ROMA\nTU 73 DE IZ0ABC SK\n",
        random_text(1234, 12, 50),
        TEXT,
    };
    auto add = [&](std::string name, std::string text, int mark) {
        v.push_back({std::move(name),
                     [text, mark](const fs::path& wav, const fs::path& dir) {
                         // The second tone is 170 Hz above the first, so a mark of 2125 gives
                         // 2295.
                         const auto r = run_program({"minimodem", "--tx", "rtty", "-R", "11025", "-M",
                                                     std::to_string(mark), "-S", std::to_string(mark + 170),
                                                     "-f", wav.string()},
                                                    text, dir);
                         ASSERT_EQ(r.status, 0) << r.err;
                     },
                     {}});
    };
    // The index becomes part of the golden file's name, so a text inserted before the end would
    // shift the names of those after it.
    for (std::size_t i = 0; i < std::size(texts); ++i)
        add("minimodem_" + std::to_string(i), texts[i], 2125);
    add("minimodem_2140", TEXT, 2140);
    return v;
}

// zeb-cer's four recordings (719 s each), at default settings and squelch 0.
std::vector<Recording> cer_recordings() {
    std::vector<Recording> v;
    // The modulated signal is computed once and shared by every lambda, and the shared pointer
    // keeps it alive after this function returns. It is const, so noise has to go into a new copy
    // for each recording.
    auto clean = std::make_shared<const std::vector<double>>(
        test::cer_modulate(test::cer_text(4000, test::CER_TEXT_SEED)));
    for (std::size_t k = 0; k < std::size(test::CER_SNRS); ++k) {
        const double snr = test::CER_SNRS[k];
        auto make = [clean, snr, k](const fs::path& wav, const fs::path&) {
            auto w = WavWriter::create(wav);
            ASSERT_TRUE(w.ok()) << w.error();
            w.value().write(test::cer_noisy(*clean, snr, test::CER_NOISE_SEED + static_cast<unsigned>(k)));
            w.value().finish();
        };
        // The cast drops any fraction, so two ratios with the same whole part would end up with
        // the same name.
        const std::string name = "cer" + std::to_string(static_cast<int>(snr)) + "dB";
        v.push_back({name, make, {}});
        // The same make and seed are used again, so both entries decode identical audio and differ
        // only in the squelch setting.
        v.push_back({name + "_squelch0", make, {"--squelch", "0"}});
    }
    return v;
}

// Makes, decodes and compares one recording at a time. A mismatch in the text is recorded and the
// loop goes on, while a missing recording or golden file ends it.
void check_all(const std::vector<Recording>& recordings) {
    const bool update = std::getenv("ZEB_GOLDEN_UPDATE") != nullptr;
    test::ScopedDataDir tmp;
    for (const Recording& r : recordings) {
        SCOPED_TRACE(r.name);
        const fs::path wav = tmp.root() / (r.name + ".wav");
        r.make(wav, tmp.root());
        ASSERT_TRUE(fs::exists(wav));
        auto args = r.decode;
        args.insert(args.begin(), "decode");
        args.push_back(wav.string());
        const auto got = run_cli(args, "", tmp.root());
        EXPECT_EQ(got.status, 0) << got.err;
        EXPECT_EQ(got.err, "");
        const fs::path golden = GOLDEN / (r.name + ".txt");
        // An update run replaces the golden file with the current output and compares nothing, so
        // the new texts have to be read before they are kept.
        if (update) {
            test::ScopedDataDir::write(golden, got.out);
            continue;
        }
        ASSERT_TRUE(fs::exists(golden)) << golden;
        EXPECT_EQ(got.out, test::slurp(golden));
        // The recordings are long, some about twelve minutes, so each is deleted after comparison
        // instead of piling up in the temporary directory.
        fs::remove(wav);
    }
}

TEST(CliGolden, OurAndNoisyRecordingsDecodeAsBefore) {
    check_all(our_recordings());
}

TEST(CliGolden, MinimodemRecordingsDecodeAsBefore) {
    if (!have_minimodem()) GTEST_SKIP() << "minimodem is not installed (scripts/setup)";
    check_all(minimodem_recordings());
}

TEST(CliGolden, CerRecordingsDecodeAsBefore) {
#ifndef __GLIBCXX__
    // GTEST_SKIP returns from the test, so with another standard library the comparison below is
    // not reached.
    GTEST_SKIP() << "zeb-cer's noise is drawn by libstdc++'s normal_distribution";
#endif
    check_all(cer_recordings());
}

} // namespace
} // namespace zeb
