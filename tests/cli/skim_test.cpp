// zeb-tty-cli skim, run as the operator runs it.
#include "cli_run.h"

#include "support/band_signal.h"
#include "wav/wav.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace zeb {
namespace {

using test::run_cli;

struct Printed {
    double seconds = 0;
    double mark = 0;
    std::string text;
};

std::vector<Printed> parse(const std::string& out) {
    std::vector<Printed> v;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        Printed p;
        l >> p.seconds >> p.mark;
        l.get(); // the one space before the text
        std::getline(l, p.text);
        v.push_back(p);
    }
    return v;
}

class ZebCliSkim : public ::testing::Test {
  protected:
    test::ScopedDataDir tmp;
    std::string write(const std::vector<float>& s) {
        const std::string path = (tmp.root() / "banda.wav").string();
        auto w = WavWriter::create(path);
        EXPECT_TRUE(w);
        w.value().write(s);
        w.value().finish();
        return path;
    }
};

TEST_F(ZebCliSkim, ThreeStationsPrintTheirTextsWithTheirMarks) {
    const std::vector<test::Station> three = {
        {650, 0.4, 8, "CQ CQ DE IK2ABC IK2ABC K\n"},
        {1300, 2.0, 4, "OK1RR DE F5QQQ 599 001 BK\n"},
        {2200, 3.5, 10, "QRZ DE HB9ZZ\n"},
    };
    const std::string wav = write(test::band_samples(three, 11, 21));
    const auto r = run_cli({"skim", wav}, "", tmp.root());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<Printed> lines = parse(r.out);
    for (const test::Station& s : three) {
        const std::string want = s.text.substr(0, s.text.size() - 1);
        bool found = false;
        for (const Printed& p : lines) {
            // A station coming up may bring a stray character before its text.
            if (p.text.size() < want.size() || p.text.compare(p.text.size() - want.size(), want.size(), want) != 0)
                continue;
            found = true;
            EXPECT_NEAR(p.mark, s.mark, 5) << want;
            // Its first character: after the second of Mark and the two LTRS.
            EXPECT_GT(p.seconds, s.start_s + (p.text == want ? 1.0 : 0.0)) << want;
            EXPECT_LT(p.seconds, s.start_s + 2.5) << want;
        }
        EXPECT_TRUE(found) << want << "\n" << r.out;
    }
    // Nothing else came out but those lines and perhaps a stray character
    // after a station went off the air.
    for (const Printed& p : lines) EXPECT_TRUE(p.text.size() > 10 || p.text.size() <= 2) << p.text;
}

TEST_F(ZebCliSkim, SameOptionsAsDecodeAndClearErrors) {
    const std::string wav = write(test::band_samples({{1000, 0, 10, "RYRY DE IK2ABC\n", 425}}, 7, 5));
    const auto wide = run_cli({"skim", "--shift", "425", "--decoder", "sensitive", wav}, "", tmp.root());
    ASSERT_EQ(wide.status, 0) << wide.err;
    const std::vector<Printed> lines = parse(wide.out);
    ASSERT_EQ(lines.size(), 1u) << wide.out;
    EXPECT_NEAR(lines[0].mark, 1000, 5);
    EXPECT_EQ(lines[0].text, "RYRY DE IK2ABC");
    // On the wrong shift the station is no pair at all.
    EXPECT_EQ(run_cli({"skim", wav}, "", tmp.root()).out, "");

    const auto none = run_cli({"skim"}, "", tmp.root());
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("manca il file WAV da esplorare"), std::string::npos) << none.err;
    const auto bad = run_cli({"skim", "--decoder", "fast", wav}, "", tmp.root());
    EXPECT_EQ(bad.status, 2);
    const auto missing = run_cli({"skim", (tmp.root() / "nessuno.wav").string()}, "", tmp.root());
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("zeb-tty-cli skim: impossibile leggere"), std::string::npos) << missing.err;
}

} // namespace
} // namespace zeb
