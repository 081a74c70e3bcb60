#include "log/export.h"

#include <gtest/gtest.h>

using namespace zeb;

namespace {

const std::string adif_header =
    "Registro esportato da ZEB-TTY\n<ADIF_VER:5>3.1.4 <PROGRAMID:7>ZEB-TTY <EOH>\n";
const std::string cabrillo_header = "START-OF-LOG: 3.0\nCONTEST: CONTEST\nCALLSIGN: N0CALL\n"
                                    "CATEGORY-MODE: RTTY\nCREATED-BY: ZEB-TTY 0.1.0\n";

QsoEntry worked_example() {
    QsoEntry q;
    q.date = "2024-05-01";
    q.time = "18:42";
    q.call = "QQ2ABC";
    q.freq_khz = 14080.0;
    q.stx = "007";
    q.srx = "012";
    q.contest = "CONTEST";
    return q;
}

QsoEntry plain(const std::string& call, double khz) {
    QsoEntry q;
    q.date = "2026-12-18";
    q.time = "09:15";
    q.call = call;
    q.freq_khz = khz;
    return q;
}

} // namespace

TEST(Adif, WorkedExample) {
    EXPECT_EQ(adif_header.size(), 75u);
    EXPECT_EQ(adif({worked_example()}),
              adif_header +
                  "<CALL:6>QQ2ABC <QSO_DATE:8>20240501 <TIME_ON:4>1842 <MODE:4>RTTY <FREQ:7>14.0800 "
                  "<BAND:3>20m <RST_SENT:3>599 <RST_RCVD:3>599 <STX_STRING:3>007 <SRX_STRING:3>012 "
                  "<STX:1>7 <SRX:2>12 <CONTEST_ID:7>CONTEST <EOR>\n");
}

TEST(Adif, EmptyLogIsTheHeaderAlone) { EXPECT_EQ(adif({}), adif_header); }

TEST(Adif, EmptyFieldsAreLeftOut) {
    EXPECT_EQ(adif({plain("QQ2ABC", 7040)}),
              adif_header + "<CALL:6>QQ2ABC <QSO_DATE:8>20261218 <TIME_ON:4>0915 <MODE:4>RTTY "
                            "<FREQ:6>7.0400 <BAND:3>40m <RST_SENT:3>599 <RST_RCVD:3>599 <EOR>\n");
    QsoEntry bare;
    bare.rst_sent.clear();
    bare.rst_rcvd.clear();
    EXPECT_EQ(adif({bare}), adif_header + "<MODE:4>RTTY <FREQ:6>0.0000 <EOR>\n");
}

TEST(Adif, FrequencyAndBand) {
    struct Case {
        double khz;
        std::string fields; // FREQ and BAND as written
    };
    const std::vector<Case> cases = {
        {10, "<FREQ:6>0.0100 "},
        {14080.5, "<FREQ:7>14.0805 <BAND:3>20m "},
        {14080.04, "<FREQ:7>14.0800 <BAND:3>20m "},
        {14080.06, "<FREQ:7>14.0801 <BAND:3>20m "},
        {144300, "<FREQ:8>144.3000 <BAND:2>2m "},
        {1e12, "<FREQ:15>1000000000.0000 "},
        {-5, "<FREQ:7>-0.0050 "},
    };
    for (const Case& c : cases) {
        QsoEntry q;
        q.rst_sent.clear();
        q.rst_rcvd.clear();
        q.freq_khz = c.khz;
        EXPECT_EQ(adif({q}), adif_header + "<MODE:4>RTTY " + c.fields + "<EOR>\n") << c.khz;
    }
}

TEST(Adif, SerialNumberFields) {
    struct Case {
        std::string stx, srx, fields;
    };
    const std::vector<Case> cases = {
        {"007", "5NN", "<STX_STRING:3>007 <SRX_STRING:3>5NN <STX:1>7 "},
        {"", "+12", "<SRX_STRING:3>+12 <SRX:2>12 "},
        {"+", "++1", "<STX_STRING:1>+ <SRX_STRING:3>++1 "},
        {"4294967295", "4294967296", "<STX_STRING:10>4294967295 <SRX_STRING:10>4294967296 <STX:10>4294967295 "},
        {"000", "00000000000000000000001", "<STX_STRING:3>000 <SRX_STRING:23>00000000000000000000001 <STX:1>0 <SRX:1>1 "},
        {"-1", " 12", "<STX_STRING:2>-1 <SRX_STRING:3> 12 "},
    };
    for (const Case& c : cases) {
        QsoEntry q;
        q.rst_sent.clear();
        q.rst_rcvd.clear();
        q.stx = c.stx;
        q.srx = c.srx;
        EXPECT_EQ(adif({q}), adif_header + "<MODE:4>RTTY <FREQ:6>0.0000 " + c.fields + "<EOR>\n")
            << c.stx << " / " << c.srx;
    }
}

TEST(Adif, LengthsAreCountedInBytes) {
    QsoEntry q = plain("QQ2ÄBC", 7040);
    q.name = "Zoë";
    q.qth = "東京";
    q.notes = "73 🎙";
    const std::string text = adif({q});
    EXPECT_NE(text.find("<CALL:7>QQ2ÄBC "), std::string::npos);
    EXPECT_NE(text.find("<NAME:4>Zoë <QTH:6>東京 <COMMENT:7>73 🎙 <EOR>\n"), std::string::npos);
}

TEST(Cabrillo, WorkedExample) {
    EXPECT_EQ(cabrillo({worked_example()}, "CONTEST", "N0CALL"),
              cabrillo_header +
                  "QSO: 14080 RY 2024-05-01 1842 N0CALL        599    007 QQ2ABC        599    012\n"
                  "END-OF-LOG:\n");
}

TEST(Cabrillo, EmptyLogHasHeaderAndTrailer) {
    EXPECT_EQ(cabrillo({}, "CONTEST", "N0CALL"), cabrillo_header + "END-OF-LOG:\n");
}

TEST(Cabrillo, OnlyTheCurrentContestInLogOrder) {
    QsoEntry a = worked_example();
    QsoEntry b = worked_example();
    b.contest = "OTHER";
    b.call = "QQ3XYZ";
    QsoEntry c = worked_example();
    c.call = "QQ4DEF";
    QsoEntry ordinary = plain("QQ5GHI", 7040);
    const std::vector<QsoEntry> log = {a, b, ordinary, c};
    const std::string text = cabrillo(log, "CONTEST", "N0CALL");
    EXPECT_NE(text.find("QQ2ABC"), std::string::npos);
    EXPECT_LT(text.find("QQ2ABC"), text.find("QQ4DEF"));
    EXPECT_EQ(text.find("QQ3XYZ"), std::string::npos);
    EXPECT_EQ(text.find("QQ5GHI"), std::string::npos);
    // An empty key selects the ordinary QSOs.
    const std::string none = cabrillo(log, "", "N0CALL");
    EXPECT_EQ(none.substr(0, 28), "START-OF-LOG: 3.0\nCONTEST: \n");
    EXPECT_NE(none.find("QSO:  7040 RY 2026-12-18 0915 N0CALL        599        QQ5GHI        599       \n"),
              std::string::npos);
    EXPECT_EQ(none.find("QQ2ABC"), std::string::npos);
    // Comparison is exact: no trimming, no case folding.
    EXPECT_EQ(cabrillo(log, "contest", "N0CALL").find("QSO:"), std::string::npos);
}

TEST(Cabrillo, FieldWidthsAndRounding) {
    struct Case {
        const char* what;
        QsoEntry q;
        std::string my_call;
        std::string line;
    };
    QsoEntry half = worked_example();
    half.freq_khz = 14080.5;
    QsoEntry below_half = worked_example();
    below_half.freq_khz = 14080.49;
    QsoEntry negative = worked_example();
    negative.freq_khz = -3;
    QsoEntry low = worked_example();
    low.freq_khz = 50.4;
    QsoEntry wide = worked_example();
    wide.freq_khz = 1296000;
    wide.call = "QQ2ABCDEFGHIJKLM";
    wide.stx = "1234567";
    wide.rst_sent = "5999";
    QsoEntry accented = worked_example();
    accented.call = "QQ2ÄBC";
    const std::vector<Case> cases = {
        {"half rounds up", half, "N0CALL",
         "QSO: 14081 RY 2024-05-01 1842 N0CALL        599    007 QQ2ABC        599    012"},
        {"smaller fraction dropped", below_half, "N0CALL",
         "QSO: 14080 RY 2024-05-01 1842 N0CALL        599    007 QQ2ABC        599    012"},
        {"negative gives 0", negative, "N0CALL",
         "QSO:     0 RY 2024-05-01 1842 N0CALL        599    007 QQ2ABC        599    012"},
        {"small frequency right-aligned", low, "N0CALL",
         "QSO:    50 RY 2024-05-01 1842 N0CALL        599    007 QQ2ABC        599    012"},
        {"long fields pushed right", wide, "QQ2ABCDEFGHIJK",
         "QSO: 1296000 RY 2024-05-01 1842 QQ2ABCDEFGHIJK 5999 1234567 QQ2ABCDEFGHIJKLM 599    012"},
        {"padding counts characters", accented, " n0call",
         "QSO: 14080 RY 2024-05-01 1842  n0call       599    007 QQ2ÄBC        599    012"},
    };
    for (const Case& c : cases) {
        const std::string text = cabrillo({c.q}, "CONTEST", c.my_call);
        EXPECT_NE(text.find("\n" + c.line + "\nEND-OF-LOG:\n"), std::string::npos) << c.what << "\n" << text;
        EXPECT_NE(text.find("CALLSIGN: " + c.my_call + "\n"), std::string::npos) << c.what;
    }
}
