// Our ADIF read back by an independent parser (the npm package tcadif).
#include "log/export.h"
#include "support/data_env.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>

using namespace zeb;
namespace fs = std::filesystem;

namespace {

QsoEntry entry(const char* date, const char* time, const char* call, double khz) {
    QsoEntry q;
    q.date = date;
    q.time = time;
    q.call = call;
    q.freq_khz = khz;
    return q;
}

// Runs the command through the shell and returns its standard output. The status is 0 only if the
// command ran and exited with 0; -1 also stands for a pipe that could not be opened. Error output
// is not caught and goes where the test's own goes.
std::string run(const std::string& command, int& status) {
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[4096];
    // The bytes are appended by count, as fread puts no terminator. Reading to the end before
    // pclose lets the command finish writing instead of meeting a closed pipe.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    status = ::pclose(p);
    return out;
}

} // namespace

TEST(Tcadif, ParsesOurAdifAndGivesBackTheSameFields) {
    const fs::path modules = fs::path(ZEB_SOURCE_DIR) / ".cache/node/node_modules";
    // Without node or the package the test is skipped and not failed, so the suite also runs on
    // machines that lack them.
    if (std::system("command -v node >/dev/null 2>&1") != 0) GTEST_SKIP() << "node is not installed";
    if (!fs::exists(modules / "tcadif")) GTEST_SKIP() << "tcadif is not installed in " << modules;

    QsoEntry contest = entry("2024-05-01", "18:42", "QQ2ABC", 14080.0);
    contest.stx = "007";
    contest.srx = "012";
    contest.contest = "CONTEST";
    // No serials and no contest: the expected record has none of those fields, and the slash in
    // the call has to come through.
    QsoEntry full = entry("2026-12-18", "09:15", "QX/QQ9XYZ", 7040.5);
    full.name = "Bob";
    full.qth = "Roma";
    full.notes = "QSL via bureau, 73";
    full.rst_sent = "579";
    full.rst_rcvd = "449";
    QsoEntry odd = entry("2025-01-31", "00:00", "QQ2DEF", 10.0); // no band
    odd.stx = "+12";
    odd.srx = "5NN";
    odd.contest = "CQ WW RTTY";
    // As typed on an Italian keyboard, and edited by hand into log.json.
    QsoEntry hostile = entry("2026-01-04", "02:50", "QQ3XYZ", 14085.0);
    // What comes back is the exported form and not the typed one: Niccolo, and <<fine>> for the
    // quotation marks. The break and the tab in the notes become one space each, the CR LF in the
    // contest two.
    hostile.name = "Niccolò";
    hostile.qth = "Forlì";
    hostile.notes = "riga uno\nriga due\t«fine»";
    hostile.contest = "CQ\r\nWW";
    // The literal is split so that the last 1 is not taken into the escape. The control character
    // becomes a space, and "0 1" is no number, so no SRX is expected.
    hostile.srx = "0\x01" "1";
    // A zone-and-state exchange: two words in the strings, the zone and the state in their own fields.
    QsoEntry cqww = entry("2026-09-26", "12:01", "W1AW", 21080.0);
    cqww.stx = "15 DX";
    cqww.srx = "05 MA";
    cqww.contest = "CQ-WW-RTTY";
    const std::vector<QsoEntry> log = {contest, full, odd, hostile, cqww};

    using Fields = std::map<std::string, std::string>;
    // In the order of the log. The maps are compared whole, so a field too many fails like a
    // missing one. BAND is in capitals here because the parsed value is raised to capitals before
    // the comparison.
    const std::vector<Fields> expected = {
        {{"CALL", "QQ2ABC"}, {"QSO_DATE", "20240501"}, {"TIME_ON", "1842"}, {"MODE", "RTTY"},
         {"FREQ", "14.0800"}, {"BAND", "20M"}, {"RST_SENT", "599"}, {"RST_RCVD", "599"},
         {"STX_STRING", "007"}, {"SRX_STRING", "012"}, {"STX", "7"}, {"SRX", "12"}, {"CONTEST_ID", "CONTEST"}},
        {{"CALL", "QX/QQ9XYZ"}, {"QSO_DATE", "20261218"}, {"TIME_ON", "0915"}, {"MODE", "RTTY"},
         {"FREQ", "7.0405"}, {"BAND", "40M"}, {"RST_SENT", "579"}, {"RST_RCVD", "449"}, {"NAME", "Bob"},
         {"QTH", "Roma"}, {"COMMENT", "QSL via bureau, 73"}},
        {{"CALL", "QQ2DEF"}, {"QSO_DATE", "20250131"}, {"TIME_ON", "0000"}, {"MODE", "RTTY"},
         {"FREQ", "0.0100"}, {"RST_SENT", "599"}, {"RST_RCVD", "599"}, {"STX_STRING", "+12"},
         {"SRX_STRING", "5NN"}, {"STX", "12"}, {"CONTEST_ID", "CQ WW RTTY"}},
        {{"CALL", "QQ3XYZ"}, {"QSO_DATE", "20260104"}, {"TIME_ON", "0250"}, {"MODE", "RTTY"},
         {"FREQ", "14.0850"}, {"BAND", "20M"}, {"RST_SENT", "599"}, {"RST_RCVD", "599"}, {"NAME", "Niccolo"},
         {"QTH", "Forli"}, {"COMMENT", "riga uno riga due <<fine>>"}, {"SRX_STRING", "0 1"},
         {"CONTEST_ID", "CQ  WW"}},
        {{"CALL", "W1AW"}, {"QSO_DATE", "20260926"}, {"TIME_ON", "1201"}, {"MODE", "RTTY"}, {"FREQ", "21.0800"},
         {"BAND", "15M"}, {"RST_SENT", "599"}, {"RST_RCVD", "599"}, {"STX_STRING", "15 DX"},
         {"SRX_STRING", "05 MA"}, {"CONTEST_ID", "CQ-WW-RTTY"}, {"CQZ", "5"}, {"STATE", "MA"}},
    };

    test::TempDir tmp;
    const fs::path file = tmp.path / "registro.adi";
    // The extra fields go to the zone-and-state entry alone; the empty AdifExtra leaves the other
    // records without CQZ and STATE.
    test::spit(file, adif(log, [](const QsoEntry& q) {
                   return q.contest == "CQ-WW-RTTY" ? AdifExtra{"5", "MA"} : AdifExtra{};
               }));
    int status = 0;
    // The paths stand in single quotes so that the shell keeps one with spaces as a single
    // argument.
    const std::string out = run("NODE_PATH='" + modules.string() + "' node '" + ZEB_SOURCE_DIR +
                                    "/tests/log/tcadif_check.js' '" + file.string() + "'",
                                status);
    // Has to stop the test here: after a failure the output need not be JSON, and parse would
    // throw.
    ASSERT_EQ(status, 0) << "tcadif rejected our ADIF";
    const auto doc = nlohmann::json::parse(out);
    EXPECT_EQ(doc["header"]["ADIF_VER"], "3.1.4");
    EXPECT_EQ(doc["header"]["PROGRAMID"], "ZEB-TTY");
    ASSERT_EQ(doc["qsos"].size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        Fields got;
        for (const auto& [k, v] : doc["qsos"][i].items()) got[k] = v.get<std::string>();
        // got["BAND"] on a map without the key would add an empty one, and the 10 kHz record,
        // which has no band, would no longer match.
        if (got.count("BAND")) { // tcadif upper-cases the band
            // The cast to unsigned char is needed because toupper is undefined for negative
            // values, which a plain char can hold.
            for (char& c : got["BAND"]) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(got, expected[i]) << "record " << i;
    }
}
