// Interoperability with minimodem in both directions, at 45.45 baud with
// 2125/2295 Hz tones, 1.5 stop bits and unshift on space, as on the air.
#include "cli_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace zeb {
namespace {

using test::run_cli;
using test::run_program;

bool have_minimodem() {
    return std::system("command -v minimodem >/dev/null 2>&1") == 0;
}

// Characters both programs send the same way: letters, digits, the US figures.
std::vector<std::string> texts() {
    std::vector<std::string> v = {
        "CQ CQ CQ DE IZ0ABC IZ0ABC PSE K\n",
        "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789\n-?:().,/'$!#&\";\n",
        "UR RST 599 599 NR 001 001\nQTH ROMA ROMA\nTU 73 DE IZ0ABC SK\n",
    };
    std::mt19937 rng(1234);
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,/?-";
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::string longer;
    for (int line = 0; line < 12; ++line) {
        for (int i = 0; i < 50; ++i)
            longer += alphabet[pick(rng)];
        longer += "\n";
    }
    v.push_back(longer);
    return v;
}

std::string with_cr(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '\n') r += '\r';
        r += c;
    }
    return r;
}

class Minimodem : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!have_minimodem()) GTEST_SKIP() << "minimodem is not installed (scripts/setup)";
    }
    test::ScopedDataDir tmp;
};

// Names outside ASCII too: Windows hands a program its arguments in the ANSI
// code page unless it asks for them whole.
TEST_F(Minimodem, ItsRecordingsDecodeExactly) {
    const std::string wav = (tmp.root() / "registrazione è Ω.wav").string();
    for (const std::string& text : texts()) {
        const auto tx = run_program(
            {"minimodem", "--tx", "rtty", "-R", "11025", "-M", "2125", "-S", "2295", "-f", wav},
            text, tmp.root());
        ASSERT_EQ(tx.status, 0) << tx.err;
        const auto rx = run_cli({"decode", wav}, "", tmp.root());
        ASSERT_EQ(rx.status, 0) << rx.err;
        EXPECT_EQ(rx.out, text);
    }
}

TEST_F(Minimodem, DecodesOurRecordingsExactly) {
    const std::string wav = (tmp.root() / "città Ω.wav").string();
    for (const std::string& text : texts()) {
        const auto tx = run_cli({"encode", wav}, text, tmp.root());
        ASSERT_EQ(tx.status, 0) << tx.err;
        const auto rx =
            run_program({"minimodem", "--rx", "rtty", "-M", "2125", "-S", "2295", "-q", "-f", wav},
                        "", tmp.root());
        ASSERT_EQ(rx.status, 0) << rx.err;
        // Our encoder sends a line feed as CR LF, which minimodem prints as received.
        EXPECT_EQ(rx.out, with_cr(text));
    }
}

} // namespace
} // namespace zeb
