/*
 * Pins the exact text that adif() and cabrillo() build from a list of QsoEntry values, and the
 * file name proposed for a Cabrillo log. The tests take entries from two small factories, change a
 * field or two, and compare the output with a shared header plus the expected records, so one
 * space too many or a wrong length fails. Where the rest of the output is not the point, they
 * search for a fragment instead. Several cases put line breaks, control characters or impossible
 * dates into the fields and check that the record structure holds.
 */
#include "log/export.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zeb;

namespace {

// The number in a tag is the length of the data after it: <PROGRAMID:7> goes with the seven
// characters of ZEB-TTY. A change to either value has to change its length too.
const std::string adif_header =
    "Registro esportato da ZEB-TTY\n<ADIF_VER:5>3.1.4 <PROGRAMID:7>ZEB-TTY <EOH>\n";
// Five lines, so an empty log with its END-OF-LOG: has six, the figure the line counts further
// down rest on. It fits only calls made with contest CONTEST and call sign N0CALL.
const std::string cabrillo_header = "START-OF-LOG: 3.0\nCONTEST: CONTEST\nCALLSIGN: N0CALL\n"
                                    "CATEGORY-MODE: RTTY\nCREATED-BY: ZEB-TTY 0.1.0\n";

// Sets neither report, so the 599s in the expected texts are the defaults of QsoEntry.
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

// stx, srx and contest stay empty: ADIF then omits their tags, and Cabrillo picks the entry under
// an empty contest key.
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
    // 30 for the Italian line with its break, 18 and 21 for the two tags with their trailing
    // spaces, 6 for <EOH> and its break.
    EXPECT_EQ(adif_header.size(), 75u);
    // Serials go out twice: as typed in the _STRING fields, and as numbers without leading zeros
    // in STX and SRX. The log keeps kHz and ADIF gets MHz, so 14080 becomes 14.0800.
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
    // A default entry still carries 599 in both reports, so they are cleared to get an entry with
    // no text at all. MODE and FREQ are written even then, the frequency as 0.0000.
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
    // Four decimals of a MHz are steps of 0.1 kHz: 14080.04 kHz is 14.08004 MHz and goes down to
    // 14.0800, 14080.06 goes up to 14.0801. A frequency outside the known bands, such as 10 kHz,
    // keeps FREQ and loses BAND. The sign counts towards the length, so -0.0050 has 7.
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
    // The typed string goes out whenever it is not empty; the number joins it only for digits with
    // at most one plus sign in front, up to 4294967295. One more than that, a minus, a leading
    // space or letters as in 5NN leave the number out. The limit is on the value and not on the
    // length: 23 characters of zeros ending in 1 still give 1.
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

// ADIF's plain fields are ASCII: what the log holds in other letters goes
// out transliterated, so every length is a count of ASCII bytes.
TEST(Adif, TextOutsideAsciiIsTransliterated) {
    QsoEntry q = plain("QQ2ÄBC", 7040);
    q.name = "Niccolò";
    q.qth = "Forlì 東京";
    q.notes = "73 🎙 «ciao» – Größe";
    const std::string text = adif({q});
    EXPECT_NE(text.find("<CALL:6>QQ2ABC "), std::string::npos) << text;
    EXPECT_NE(text.find("<NAME:7>Niccolo <QTH:8>Forli ?? <COMMENT:22>73 ? <<ciao>> - Grosse <EOR>\n"),
              std::string::npos)
        << text;
}

// Line breaks and control characters in any field stay inside their field:
// one record per line, whatever was typed or edited into log.json.
TEST(Adif, LineBreaksStayInsideTheirField) {
    QsoEntry q = plain("QQ2ABC", 7040);
    q.name = "Bob\n<EOR>\n<CALL:6>FORGED";
    // The literal is split because a hex escape takes as many hex digits as follow: "\x7fd" would
    // be one character and not DEL and a d.
    q.qth = "a\rb\tc\x7f" "d";
    q.notes = "x\u2028y\u0085z";
    q.contest = "CQ\nWW";
    const std::string text = adif({q, q});
    // Two breaks from the header and one after each of the two records. The typed <EOR> may stay
    // in the name, because its length of 24 makes a reader take it as data.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4) << text;
    EXPECT_NE(text.find("<NAME:24>Bob <EOR> <CALL:6>FORGED <QTH:7>a b c d <COMMENT:5>x y z "), std::string::npos)
        << text;
    for (char c : text) EXPECT_TRUE(c == '\n' || (c >= 32 && c < 127)) << int(c);
}

// A date or time edited by hand into something else is left out rather
// than written into a field that other programs reject.
TEST(Adif, DatesAndTimesOnlyWhenTheyAreOnes) {
    struct Case {
        const char* date;
        const char* time;
        const char* date_field; // nullptr: none
        const char* time_field;
    };
    // Dates are checked against the calendar: 29 February passes in 2024 and not in 2023.
    // 1929-12-31 is a real day and is dropped too, as ADIF dates start in 1930. Times may lack the
    // colon, and seconds are kept, giving six digits.
    const Case cases[] = {
        {"2024-02-29", "23:59", "<QSO_DATE:8>20240229 ", "<TIME_ON:4>2359 "},
        {"2023-02-29", "24:00", nullptr, nullptr},
        {"1929-12-31", "12:60", nullptr, nullptr},
        {"2024-13-01", "1234", nullptr, "<TIME_ON:4>1234 "},
        {"ieri", "12:34:56", nullptr, "<TIME_ON:6>123456 "},
        {"2024-04-31", "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        QsoEntry q = plain("QQ2ABC", 7040);
        q.date = c.date;
        q.time = c.time;
        const std::string text = adif({q});
        // Searching for the bare tag name also catches a field written with some other length or
        // value, which a search for the expected text would miss.
        EXPECT_EQ(text.find("<QSO_DATE:") != std::string::npos, c.date_field != nullptr) << c.date;
        EXPECT_EQ(text.find("<TIME_ON:") != std::string::npos, c.time_field != nullptr) << c.time;
        if (c.date_field) {
            EXPECT_NE(text.find(c.date_field), std::string::npos) << c.date;
        }
        if (c.time_field) {
            EXPECT_NE(text.find(c.time_field), std::string::npos) << c.time;
        }
    }
}

TEST(Cabrillo, WorkedExample) {
    // The columns are padded: frequency 5 wide and right-aligned, calls 13 and left-aligned,
    // exchanges 6 and right-aligned. After N0CALL come 7 spaces of padding and one separator.
    EXPECT_EQ(cabrillo({worked_example()}, "CONTEST", "N0CALL"),
              cabrillo_header +
                  "QSO: 14080 RY 2024-05-01 1842 N0CALL        599    007 QQ2ABC        599    012\n"
                  "END-OF-LOG:\n");
}

TEST(Cabrillo, EmptyLogHasHeaderAndTrailer) {
    EXPECT_EQ(cabrillo({}, "CONTEST", "N0CALL"), cabrillo_header + "END-OF-LOG:\n");
}

TEST(Cabrillo, OnlyTheCurrentContestInLogOrder) {
    // Two matching entries with others between them show both the filter and the order.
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
    // The first line takes 18 characters and "CONTEST: " with its break 10, hence 28: the line
    // stays, with nothing after its space.
    EXPECT_EQ(none.substr(0, 28), "START-OF-LOG: 3.0\nCONTEST: \n");
    // Empty exchanges keep their 6 columns as spaces, even at the end of the line.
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
    // 14080.5 is exact in binary, so this is a true tie. Rounding ties to even would give 14080;
    // the export has to give 14081.
    QsoEntry half = worked_example();
    half.freq_khz = 14080.5;
    QsoEntry below_half = worked_example();
    below_half.freq_khz = 14080.49;
    QsoEntry negative = worked_example();
    negative.freq_khz = -3;
    QsoEntry low = worked_example();
    low.freq_khz = 50.4;
    QsoEntry wide = worked_example();
    // Nothing is cut to its column: 1296000 in 5 places, a 16-character call in 13 and a 7-digit
    // serial in 6 each push what follows to the right, with one separating space kept.
    wide.freq_khz = 1296000;
    wide.call = "QQ2ABCDEFGHIJKLM";
    wide.stx = "1234567";
    wide.rst_sent = "5999";
    QsoEntry accented = worked_example();
    // Ä takes two bytes in UTF-8. Padding by bytes would leave one space too few after this call.
    // Cabrillo keeps the letter, while ADIF transliterates it.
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
        // With the break in front and the trailer behind, the whole line has to match, including
        // any spaces at its end.
        EXPECT_NE(text.find("\n" + c.line + "\nEND-OF-LOG:\n"), std::string::npos) << c.what << "\n" << text;
        EXPECT_NE(text.find("CALLSIGN: " + c.my_call + "\n"), std::string::npos) << c.what;
    }
}

// Twelve entries with line breaks wherever text goes: exactly twelve QSO
// lines and the header's lines each once.
TEST(Cabrillo, OneLinePerQsoWhateverTheFieldsHold) {
    std::vector<QsoEntry> log;
    for (int i = 0; i < 12; ++i) {
        QsoEntry q = worked_example();
        // The number makes each call different; the rest would start a QSO line of its own if the
        // break went through.
        q.call = "QQ2AB" + std::to_string(i) + "\nQSO: 14080 RY FORGED";
        q.rst_sent = "5\r\n9";
        q.stx = "00\n1";
        // Split so that the escape ends after 01 and the digits 1 and 2 remain text.
        q.srx = "\x01" "12";
        q.date = "2024-05-01\nX";
        q.time = "18:42\n";
        log.push_back(q);
    }
    const std::string text = cabrillo(log, "CONTEST", "N0CALL\nCATEGORY-OPERATOR: FORGED");
    std::size_t lines = 0, qso_lines = 0, forged_headers = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t end = text.find('\n', pos);
        const std::string line = text.substr(pos, end - pos);
        ++lines;
        // rfind with position 0 can match only at the very start, so this asks whether the line
        // begins with the tag. The forged text may appear further along a line without being
        // counted.
        if (line.rfind("QSO:", 0) == 0) ++qso_lines;
        if (line.rfind("CATEGORY-OPERATOR", 0) == 0) ++forged_headers;
        pos = end + 1;
    }
    EXPECT_EQ(qso_lines, 12u) << text;
    // The 6 are the five header lines and END-OF-LOG:.
    EXPECT_EQ(lines, 12u + 6u) << text;
    EXPECT_EQ(forged_headers, 0u);
    EXPECT_NE(text.find("CALLSIGN: N0CALL CATEGORY-OPERATOR: FORGED\n"), std::string::npos);
    // Each break or control character becomes one space, so "5\r\n9" has two between its digits.
    // The time "18:42\n" keeps one as well, which with the separator makes two before the call.
    EXPECT_NE(text.find("QSO: 14080 RY 2024-05-01 X 1842  N0CALL CATEGORY-OPERATOR: FORGED 5  9   00 1 "
                        "QQ2AB0 QSO: 14080 RY FORGED 599    \x20" "12\n"),
              std::string::npos)
        << text;
}

TEST(Cabrillo, ContestNameOnItsLine) {
    const std::string text = cabrillo({}, "CQ\nEND-OF-LOG:", "N0CALL");
    // The CONTEST line starts at offset 18, right after the first line. The limit of 40 keeps the
    // backward search near the top of the text.
    EXPECT_EQ(text.rfind("CONTEST: CQ END-OF-LOG:\n", 40), 18u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
}

TEST(Cabrillo, ProposedFileName) {
    struct Case {
        const char* contest;
        const char* my_call;
        const char* name;
    };
    // Slashes and backslashes become hyphens in both parts, control characters underscores. Spaces
    // become underscores in the contest but stay in the call: "N0 CALL\t" gives "N0 CALL_".
    const Case cases[] = {
        {"CQ WW RTTY", "N0CALL", "CQ_WW_RTTY-N0CALL.log"},
        {"CONTEST", "IK1ABC/P", "CONTEST-IK1ABC-P.log"},
        {"A/B", "IK1ABC\\QRP", "A-B-IK1ABC-QRP.log"},
        {"X\nY", "N0 CALL\t", "X_Y-N0 CALL_.log"},
        {"", "", "-.log"},
    };
    for (const Case& c : cases) EXPECT_EQ(cabrillo_file_name(c.contest, c.my_call), c.name) << c.contest;
}

TEST(Cabrillo, HeaderFieldsAfterTheFixedLinesInOrderEachOnlyWhenSet) {
    // The third member lets a value run over several lines, each with the tag repeated and blank
    // ones skipped. Without it, breaks turn into spaces. Values are trimmed first, so " ALL "
    // gives ALL and the EMAIL of two spaces counts as not set.
    const CabrilloTag header[] = {
        {"CATEGORY-OPERATOR", "SINGLE-OP"},
        {"CATEGORY-ASSISTED", ""},
        {"CATEGORY-BAND", " ALL "},
        {"NAME", "Mario Rossi\nCATEGORY-POWER: QRP"}, // one line only: no forged tag
        {"ADDRESS", "Via Roma 1\r\n\n20100 Milano\nItalia", true},
        {"EMAIL", "  "},
        {"SOAPBOX", "Bel contest!", true},
    };
    EXPECT_EQ(cabrillo({}, "CONTEST", "N0CALL", header),
              cabrillo_header +
                  "CATEGORY-OPERATOR: SINGLE-OP\n"
                  "CATEGORY-BAND: ALL\n"
                  "NAME: Mario Rossi CATEGORY-POWER: QRP\n"
                  "ADDRESS: Via Roma 1\n"
                  "ADDRESS: 20100 Milano\n"
                  "ADDRESS: Italia\n"
                  "SOAPBOX: Bel contest!\n"
                  "END-OF-LOG:\n");
    // Nothing set: the header as without any.
    const CabrilloTag unset[] = {{"CLUB", ""}, {"OPERATORS", "", true}};
    EXPECT_EQ(cabrillo({worked_example()}, "CONTEST", "N0CALL", unset),
              cabrillo({worked_example()}, "CONTEST", "N0CALL"));
}

TEST(Cabrillo, TwoWordExchangeGivesTwoColumns) {
    QsoEntry q = worked_example();
    q.contest = "CQ-WW-RTTY";
    q.stx = "15 DX";
    q.srx = "05 MA";
    q.call = "W1AW";
    // Both words share the one 6-wide exchange column: "15 DX" has 5 characters, so one space of
    // padding joins the separator.
    EXPECT_NE(cabrillo({q}, "CQ-WW-RTTY", "IK2ZEB")
                  .find("QSO: 14080 RY 2024-05-01 1842 IK2ZEB        599  15 DX W1AW          599  05 MA\n"),
              std::string::npos);
}

TEST(Adif, ExtraFieldsOfTheExchangeAfterTheContestId) {
    QsoEntry q = worked_example();
    q.srx = "05 MA";
    // The callback is asked for each entry and its two values become CQZ and STATE. "05 MA" is no
    // plain number, so SRX is missing from the expected text while STX is there.
    const std::string text = adif({q, worked_example()}, [](const QsoEntry& e) {
        return e.srx == "05 MA" ? AdifExtra{"5", "MA"} : AdifExtra{};
    });
    EXPECT_NE(text.find("<SRX_STRING:5>05 MA <STX:1>7 <CONTEST_ID:7>CONTEST <CQZ:1>5 <STATE:2>MA <EOR>\n"),
              std::string::npos)
        << text;
    // An entry the callback gives nothing for is written as without one.
    EXPECT_EQ(text.substr(text.rfind("<CALL:")), adif({worked_example()}).substr(adif_header.size()));
}
