// zeb-tty-cli encode and decode, run as the operator runs them.
#include "cli_run.h"

#include "dsp/baudot.h"
#include "support/cer_signal.h"
#include "util/edit_distance.h"
#include "wav/wav.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace zeb {
namespace {

using test::run_cli;

// googletest builds a new fixture for each test, so each has its own folder. path() gives full
// names, which mean the same file to the test and to the child process that runs inside that
// folder.
class ZebCli : public ::testing::Test {
  protected:
    test::ScopedDataDir tmp;
    std::string path(const char* name) const { return (tmp.root() / name).string(); }
};

// Runs of spaces give no empty words, and an empty string gives no words at all, so a case with ""
// runs the tool with its defaults. There is no quoting: an option value with a space in it cannot
// be written in the table.
std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> v;
    std::string cur;
    for (char c : s) {
        if (c == ' ') {
            if (!cur.empty()) v.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) v.push_back(cur);
    return v;
}

TEST_F(ZebCli, EncodeThenDecode) {
    const struct {
        const char* encode;
        const char* decode;
        // An empty want stands for the input text itself. "*differs*" asks only that the output is
        // not the text, and "*ends*" allows one stray character before it.
        std::string text, want;
    } cases[] = {
        {"", "", "CQ CQ DE IZ0ABC 599 73\nRYRY -?:().,/'$!#&\";\n", ""},
        {"", "", "lower case 1st\n", "LOWER CASE 1ST\n"},
        {"--reverse", "--reverse", "REVERSED TONES 123\n", ""},
        {"--reverse", "", "REVERSED TONES 123\n", "*differs*"},
        {"--ita2", "--ita2", "ITA2 +=' 1/2\n", ""},
        {"--ita2", "", "+=", "\";"},
        {"--baud 50", "--baud=50", "FIFTY BAUD 50\n", ""},
        {"--baud=75", "--baud 75", "SEVENTY FIVE 75\n", ""},
        {"--no-uos", "--no-uos", "1 2 3\n", ""},
        {"--no-uos", "", "1 2 3", "1 W E"},
        {"--stop-bits 1", "", "ONE STOP BIT\n", ""},
        {"--stop-bits=2", "", "TWO STOP BITS\n", ""},
        {"--mark 1275 --shift 850", "--mark 1275 --shift 850", "WIDE SHIFT 850\n", ""},
        {"--mark=915.5 --shift=200", "--mark 915.5 --shift 200", "ODD TONES\n", ""},
        {"--level 0.02", "--no-afc", "QUIET 0.02\n", ""},
        {"--level 0.02", "--bpf", "QUIET BAND PASS\n", "*ends*"},
        {"", "--no-atc --squelch 0", "RYRY NO ATC\n", "*ends*"},
        {"", "", "BELL\a AND CR\r\nDROPPED", "BELL AND CR\nDROPPED"},
        {"", "", "TAB\tAND \xC3\xA0 DROPPED", "TABAND  DROPPED"},
        {"", "", "", ""},
    };
    // Cases whose two sides disagree show that an option has an effect. With --no-uos the figures
    // shift is not sent again after a space, so a decoder that falls back to letters there reads 2
    // and 3 as W and E, the letters on the same codes: "1 2 3" becomes "1 W E". In the same way
    // the ITA2 codes for + and = read as \" and ; in the default set.
    for (const auto& c : cases) {
        const std::string wav = path("t.wav");
        auto enc = split(c.encode);
        // The subcommand goes first and the file last, with the case's options between them.
        enc.insert(enc.begin(), "encode");
        enc.push_back(wav);
        const auto e = run_cli(enc, c.text, tmp.root());
        ASSERT_EQ(e.status, 0) << c.encode << ": " << e.err;
        EXPECT_EQ(e.err, "");
        auto dec = split(c.decode);
        dec.insert(dec.begin(), "decode");
        dec.push_back(wav);
        const auto d = run_cli(dec, "", tmp.root());
        ASSERT_EQ(d.status, 0) << c.decode << ": " << d.err;
        const std::string want = std::string(c.want).empty() ? c.text : c.want;
        if (want == "*differs*") {
            EXPECT_NE(d.out, c.text) << c.encode << " | " << c.decode;
        } else if (want == "*ends*") {
            // With these settings the detector may misread the first LTRS of a
            // recording that starts abruptly on it; the text itself comes through.
            EXPECT_TRUE(d.out.ends_with(c.text)) << c.decode << ": " << d.out;
            // Together with ends_with this limits the damage to one extra character in front;
            // without it a long run of garbage before the text would pass.
            EXPECT_LE(d.out.size(), c.text.size() + 1) << c.decode;
        } else {
            EXPECT_EQ(d.out, want) << c.encode << " | " << c.decode;
        }
    }
}

TEST_F(ZebCli, SensitiveDecoderMakesFewerErrorsOnANoisyFile) {
    const std::string text = test::cer_text(600, test::CER_TEXT_SEED);
    const std::string wav = path("noisy.wav");
    {
        auto w = WavWriter::create(wav);
        ASSERT_TRUE(w.ok()) << w.error();
        w.value().write(test::cer_noisy(test::cer_modulate(text), -8, test::CER_NOISE_SEED));
        w.value().finish();
    }
    std::size_t errors[2] = {};
    const char* names[2] = {"standard", "sensitive"};
    for (int i = 0; i < 2; ++i) {
        // Squelch 0 keeps weak characters from being held back, so both decoders are measured on
        // everything they read in the same noise.
        const auto d = run_cli({"decode", "--squelch", "0", "--decoder", names[i], wav}, "", tmp.root());
        ASSERT_EQ(d.status, 0) << names[i] << ": " << d.err;
        // An edit distance counts a lost or an added character as one error, where comparing place
        // by place would count everything after it as wrong.
        errors[i] = edit_distance(text, d.out);
    }
    // The same as leaving the option out.
    const auto plain = run_cli({"decode", "--squelch", "0", wav}, "", tmp.root());
    EXPECT_EQ(edit_distance(text, plain.out), errors[0]);
    // At -8 dB in 2500 Hz the standard detector loses about a quarter of the
    // characters, the sensitive one under a tenth.
    EXPECT_LT(2 * errors[1], errors[0]) << "standard " << errors[0] << ", sensitive " << errors[1];
}

TEST_F(ZebCli, EncodeWritesSixteenBitMonoAtTheInternalRate) {
    const std::string wav = path("ry.wav");
    ASSERT_EQ(run_cli({"encode", "--level", "0.25", wav}, "RY", tmp.root()).status, 0);
    const std::string bytes = test::slurp(wav);
    // The fixed offsets below reach up to byte 43, so a shorter file has to stop the test here.
    ASSERT_GE(bytes.size(), 44u);
    auto u16 = [&](std::size_t i) {
        // char may be signed, so without the cast to uint8_t a byte of 0x80 or more would spread
        // its sign over the upper bits.
        return unsigned(std::uint8_t(bytes[i])) | unsigned(std::uint8_t(bytes[i + 1])) << 8;
    };
    // The low half comes first: bytes 11 2B 00 00 read as 0x2B11, which is 11025.
    auto u32 = [&](std::size_t i) { return u16(i) | u16(i + 2) << 16; };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u16(20), 1u);     // PCM
    EXPECT_EQ(u16(22), 1u);     // mono
    EXPECT_EQ(u32(24), 11025u); // rate
    EXPECT_EQ(u16(34), 16u);    // bits
    // Two LTRS from start, R, Y, one idle LTRS: five characters of 7.5 bits.
    const double samples = 5 * 7.5 * SAMPLE_RATE / 45.45;
    // The data size at offset 40 is in bytes, two for each sample. At 11025 Hz the expected count
    // is about 9096.5, hence the tolerance of one sample.
    EXPECT_NEAR(double(u32(40)) / 2, samples, 1.0);
    // The samples end the file: no chunk follows them and the size in the header is the size
    // written.
    EXPECT_EQ(bytes.size(), 44 + std::size_t(u32(40)));

    auto pcm = read_wav(wav);
    ASSERT_TRUE(pcm.ok()) << pcm.error();
    float peak = 0;
    for (float x : pcm.value())
        peak = std::max(peak, std::abs(x));
    EXPECT_NEAR(peak, 0.25, 0.005);
}

TEST_F(ZebCli, BadCommandLinesAndFiles) {
    test::ScopedDataDir::write(tmp.root() / "text.wav", "this is not a recording\n");
    // A WAV of a coding the reader does not take (A-law).
    std::string alaw =
        std::string("RIFF") + std::string("\x28\0\0\0", 4) + "WAVEfmt " +
        std::string("\x10\0\0\0\x06\0\x01\0\x11\x2b\0\0\x11\x2b\0\0\x01\0\x08\0", 20) + "data" +
        std::string("\x04\0\0\0", 4) + "abcd";
    // The strings with zero bytes are built with explicit lengths, or they would end at the first
    // zero. The sizes add up (0x28 = 40 bytes after the RIFF size field), so only the coding is
    // left as a reason to refuse the file.
    test::ScopedDataDir::write(tmp.root() / "alaw.wav", alaw);
    const std::string out = path("out.wav");
    const struct {
        std::vector<std::string> args;
        // 2 is for a command line the tool does not accept, 1 for a file it cannot read or write.
        int status;
        // A part of the message expected on standard error, so the text around it may change
        // freely.
        const char* says;
    } cases[] = {
        {{}, 2, "uso:"},
        {{"frobnicate"}, 2, "comando sconosciuto"},
        {{"encode"}, 2, "manca il file WAV di uscita"},
        {{"encode", out, "--mark"}, 2, "manca il valore di --mark"},
        {{"encode", "--mark", "abc", out}, 2, "valore non valido per --mark"},
        {{"encode", "--mark", "2125,5", out}, 2, "valore non valido per --mark"},
        {{"encode", "--mark", "", out}, 2, "valore non valido per --mark"},
        {{"encode", "--mark=nan", out}, 2, "valore non valido per --mark"},
        {{"encode", "--shift", "inf", out}, 2, "valore non valido per --shift"},
        {{"encode", "--baud", "0", out}, 2, "fuori intervallo per --baud"},
        {{"encode", "--level", "1.5", out}, 2, "fuori intervallo per --level"},
        {{"encode", "--stop-bits", "3", out}, 2, "fuori intervallo per --stop-bits"},
        {{"encode", "--mark", "5000", "--shift", "1000", out}, 2, "mark + shift"},
        {{"encode", "--bogus", out}, 2, "opzione sconosciuta: --bogus"},
        {{"encode", "--no-atc", out}, 2, "opzione sconosciuta: --no-atc"},
        {{"encode", "--reverse=yes", out}, 2, "non vuole un valore"},
        {{"encode", out, path("second.wav")}, 2, "argomento in più"},
        {{"encode", path("no/such/dir/x.wav")}, 1, "impossibile scrivere"},
        {{"decode"}, 2, "manca il file WAV da decodificare"},
        {{"decode", "--squelch", "1300", out}, 2, "fuori intervallo per --squelch"},
        {{"decode", "--stop-bits", "1", out}, 2, "opzione sconosciuta: --stop-bits"},
        {{"decode", "--mark", "2600", "--shift", "200", out}, 2, "mark + shift"},
        {{"decode", "--decoder", "neural", out}, 2, "valore non valido per --decoder: \"neural\" (ammessi: standard, sensitive)"},
        {{"decode", "--decoder=Sensitive", out}, 2, "valore non valido per --decoder"},
        {{"decode", "--decoder=", out}, 2, "valore non valido per --decoder"},
        {{"decode", out, "--decoder"}, 2, "manca il valore di --decoder"},
        {{"encode", "--decoder", "sensitive", out}, 2, "opzione sconosciuta: --decoder"},
        {{"decode", path("missing.wav")}, 1, "impossibile leggere"},
        {{"decode", path("text.wav")}, 1, "non è un file WAV"},
        {{"decode", path("alaw.wav")}, 1, "formato WAV non gestito"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // Encode gets text it could really send, so a command line wrongly accepted would leave a
        // WAV behind for the check below to find.
        const auto r = run_cli(args, "CQ\n", tmp.root());
        std::string shown;
        for (const auto& a : c.args)
            shown += a + " ";
        EXPECT_EQ(r.status, c.status) << shown << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << shown << "\n" << r.err;
        EXPECT_EQ(r.out, "") << shown;
        // The first case has no arguments, so emptiness is tested before args[0]. As out is never
        // created, the decode cases that name it also show that options are judged before the file
        // is opened: a missing file would give status 1, not 2.
        if (c.status == 2 && !c.args.empty() && c.args[0] == "encode") {
            EXPECT_FALSE(std::filesystem::exists(out)) << "no file on a usage error: " << shown;
        }
    }
}

// Read whole, each of these ended the tool: /dev/zero and the 4 GB file
// exhausted the memory, the FIFO waited for a writer for good.
TEST_F(ZebCli, SpecialAndHugeFilesAreRefusedBeforeTheirData) {
    const auto fifo = tmp.root() / "pipe.wav";
    // Nobody opens the other end, so a plain open for reading would block. The tool has to look at
    // the file's type first.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto huge = tmp.root() / "huge.bin";
    test::ScopedDataDir::write(huge, "not a recording");
    // uintmax_t is needed because 4 << 30 does not fit a 32-bit int. The text written before stays
    // at the front, so the first bytes are enough to refuse the file.
    std::filesystem::resize_file(huge, std::uintmax_t{4} << 30); // a hole: no disk used
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {"/dev/zero", "impossibile leggere /dev/zero: non è un file regolare"},
        {fifo.string(), "pipe.wav: non è un file regolare"},
        {huge.string(), "huge.bin: non è un file WAV"},
    };
    for (const auto& c : cases) {
        const auto r = run_cli({"decode", c.path}, "", tmp.root());
        // A refusal is an ordinary exit with status 1; a child killed by a signal would not give
        // that.
        EXPECT_EQ(r.status, 1) << c.path << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(ZebCli, FullDiskIsAFailure) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    // /dev/full can be opened, but each write to it fails for lack of space, so the error appears
    // only once the samples are written.
    const auto e = run_cli({"encode", "/dev/full"}, "CQ", tmp.root());
    EXPECT_EQ(e.status, 1);
    EXPECT_NE(e.err.find("impossibile scrivere /dev/full"), std::string::npos) << e.err;

    const std::string wav = path("cq.wav");
    ASSERT_EQ(run_cli({"encode", wav}, "CQ CQ", tmp.root()).status, 0);
    // run_cli sends standard output to a file of its own, so the command is put together by hand
    // to send the decoded text to /dev/full. It runs ZEB_CLI directly, without the environment
    // overrides that run_cli reads.
    const std::string cmd = std::string(ZEB_CLI) + " decode " + test::shell_quote(wav) +
                            " >/dev/full 2>" + test::shell_quote(path("err.txt"));
    const int raw = std::system(cmd.c_str());
    // system() returns a wait status, and WEXITSTATUS means something only after a normal exit.
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1) << "decoded text that could not be written is a failure";
    EXPECT_NE(test::slurp(path("err.txt")).find("impossibile scrivere"), std::string::npos);
}

TEST_F(ZebCli, HelpGoesToStandardOutput) {
    for (std::vector<std::string> args : {std::vector<std::string>{"--help"},
                                          {"encode", "--help"},
                                          {"decode", "-h", path("x.wav")}}) {
        // Help comes before the other checks: encode has no output file here and the x.wav given
        // to decode does not exist, yet both end with status 0.
        const auto r = run_cli(args, "", tmp.root());
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("zeb-tty-cli encode"), std::string::npos);
        EXPECT_NE(r.out.find("zeb-tty-cli decode"), std::string::npos);
        EXPECT_EQ(r.err, "");
    }
}

// The project's version (CMakeLists.txt), in the usage text's first line
// and alone after --version.
TEST_F(ZebCli, VersionIsTheProjectsOwn) {
    const std::string line = std::string("zeb-tty-cli ") + ZEB_PROJECT_VERSION + "\n";
    const auto v = run_cli({"--version"}, "", tmp.root());
    EXPECT_EQ(v.status, 0);
    EXPECT_EQ(v.out, line);
    EXPECT_EQ(v.err, "");
    const auto h = run_cli({"--help"}, "", tmp.root());
    // rfind with position 0 can match only at the very start, so this tests a prefix without
    // searching the rest of the text.
    EXPECT_EQ(h.out.rfind(line + "uso:\n", 0), 0u) << h.out;
    EXPECT_NE(h.out.find("  zeb-tty-cli --version\n"), std::string::npos);
}

TEST_F(ZebCli, DoubleDashAllowsAFileNameWithALeadingDash) {
    // The bare name is given here instead of path(), whose result begins with the folder and so
    // would never look like an option.
    const auto e = run_cli({"encode", "--", "-odd.wav"}, "DASH", tmp.root());
    ASSERT_EQ(e.status, 0) << e.err;
    ASSERT_TRUE(std::filesystem::exists(tmp.root() / "-odd.wav")); // the child ran in tmp
    const auto d = run_cli({"decode", "--", "-odd.wav"}, "", tmp.root());
    EXPECT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(d.out, "DASH");
}

} // namespace
} // namespace zeb

namespace zeb {
namespace {

// A call sent three times, one error in each copy: --calls writes the
// combined call, once, in the order offered, with either decoder; so too
// with copies as noise leaves them (the shift back to letters lost, a
// character lost, two copies run together); and a file that cannot be
// written is an error.
TEST_F(ZebCli, CallsOfferedCombineRepeatedCopies) {
    const std::string wav = path("calls.wav");
    // Taking the most frequent character in each place of IK2ZYV, IK2ZZW and IX2ZZV gives IK2ZZV,
    // which none of the three shows. S51-?: is S51ABC read in figures, and S5ABC has lost its 1.
    // OK1XYZOK1XYW is two copies without the space, and OK1XZ lacks the Y.
    const auto e = run_cli({"encode", wav},
                           "CQ CQ DE IK2ZYV IK2ZZW IX2ZZV K\nDL1ABC DE IK2ZZV\nIK2ZZV DE DL1ABC\n"
                           "DE S51-?: S51ABX S5ABC K\nDE OK1XYZOK1XYW OK1XZ K",
                           tmp.root());
    ASSERT_EQ(e.status, 0) << e.err;
    for (const char* decoder : {"standard", "sensitive"}) {
        // Both decoders write to the same name, so the second run must replace the list: appending
        // to it would leave eight lines.
        const std::string calls = path("calls.txt");
        const auto d = run_cli({"decode", "--decoder", decoder, "--calls", calls, wav}, "", tmp.root());
        ASSERT_EQ(d.status, 0) << decoder << ": " << d.err;
        // The whole file is compared, so a call listed twice or out of order fails as well. IK2ZZV
        // and DL1ABC both return in later lines of the text and still appear once.
        EXPECT_EQ(test::slurp(calls), "IK2ZZV\nDL1ABC\nS51ABC\nOK1XYZ\n") << decoder;
    }
    // The recording itself is good, so the failure can only come from the list of calls, whose
    // folder does not exist.
    const auto bad = run_cli({"decode", "--calls", path("no/such/folder/calls.txt"), wav}, "", tmp.root());
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("impossibile scrivere i nominativi"), std::string::npos) << bad.err;
    // --calls stands last with no value after it; the message must name the option.
    const auto missing = run_cli({"decode", wav, "--calls"}, "", tmp.root());
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.err.find("--calls"), std::string::npos) << missing.err;
}

} // namespace
} // namespace zeb
