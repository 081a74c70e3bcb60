// The exchange kinds where the parts meet: what is saved as stx and srx,
// the serial's advance, the received box's clean-up, <XCH> and <NR>, and
// the exports of a zone-and-state contest; a serial contest as before.
#include "app/app_env.h"
#include "app/model/macro_expand.h"

#include "contest/exchange.h"
#include "log/export.h"

using namespace zeb;
class ExchangeOps : public zeb::test::AppTest {};

namespace {

// Sets the contest fields and hands the same app back, so it can wrap make() in one expression.
// The next serial is 7 in each test that uses it, which appears as 007 when sent.
RttyApp& contest_app(RttyApp& a, ExchangeKind kind, const char* mine) {
    a.settings.contest_mode = true;
    a.settings.contest_name = "CQ-WW-RTTY";
    a.settings.contest_exchange = kind;
    a.settings.my_exchange = mine;
    a.settings.serial_next = 7;
    return a;
}

} // namespace

// The serial advances only when it was really sent. With StateOrSerial and no exchange of one's
// own, 007 goes out and the next is 8; with "MI" set, MI goes out and the serial stays 7. The
// message gives a number only in the first of these cases. A station outside the states that sent
// just its zone is completed, "14" becoming "14 DX", while a Serial contest ignores my_exchange
// and takes 012 out of "5nn 012".
TEST_F(ExchangeOps, SavedExchangesPerKind) {
    struct Case {
        ExchangeKind kind;
        const char* mine;
        const char* call;
        const char* typed;
        const char* stx, *srx;
        std::uint32_t serial_after;
        const char* message;
    } const cases[] = {
        {ExchangeKind::ZoneState, "15 DX", "W1AW", "05 ma", "15 DX", "05 MA", 7, "QSO con W1AW salvato"},
        {ExchangeKind::ZoneState, "15 DX", "DL1ABC", "14", "15 DX", "14 DX", 7, "QSO con DL1ABC salvato"},
        {ExchangeKind::Zone, "15", "DL1ABC", "14 ", "15", "14", 7, "QSO con DL1ABC salvato"},
        {ExchangeKind::StateOrSerial, "", "W1AW", "ma", "007", "MA", 8, "QSO n. 007 con W1AW salvato"},
        {ExchangeKind::StateOrSerial, "MI", "DL1ABC", "023", "MI", "023", 7, "QSO con DL1ABC salvato"},
        {ExchangeKind::Free, "MARIO MI", "K1ABC", "bob ma", "MARIO MI", "BOB MA", 7, "QSO con K1ABC salvato"},
        {ExchangeKind::Serial, "ignored", "DL1ABC", "5nn 012", "007", "012", 8, "QSO n. 007 con DL1ABC salvato"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(exchange_kind_info(c.kind).name) + " " + c.call);
        RttyApp& a = contest_app(make(), c.kind, c.mine);
        a.logbook.qso.call = c.call;
        a.logbook.qso.srx = c.typed;
        // Tidied before saving, as the entry boxes are on a frame, so the saved srx is the cleaned
        // text: "05 ma" is stored as "05 MA".
        a.logbook.tidy_qso_fields(c.kind);
        a.save_qso();
        ASSERT_EQ(a.logbook.log.size(), 1u);
        EXPECT_EQ(a.logbook.log[0].stx, c.stx);
        EXPECT_EQ(a.logbook.log[0].srx, c.srx);
        EXPECT_EQ(a.settings.serial_next, c.serial_after);
        EXPECT_EQ(a.messages.latest(), c.message);
        // The app is released before its log is removed, so it can no longer write the file.
        // Without the removal the next case would load this QSO and find two in the log.
        app.reset();
        std::filesystem::remove(log_file()); // each case on a log of its own
    }
}

TEST_F(ExchangeOps, ReceivedBoxKeepsLettersAndOneSpaceOutsideSerial) {
    RttyApp& a = make();
    a.logbook.qso.srx = "05 ma";
    a.logbook.tidy_qso_fields(ExchangeKind::ZoneState);
    EXPECT_EQ(a.logbook.qso.srx, "05 MA");
    a.logbook.tidy_qso_fields(ExchangeKind::ZoneState); // a second frame changes nothing
    EXPECT_EQ(a.logbook.qso.srx, "05 MA");
    // The same text under Serial loses its letters and the space before them, leaving only the
    // digits.
    a.logbook.tidy_qso_fields(ExchangeKind::Serial);
    EXPECT_EQ(a.logbook.qso.srx, "05");
}

TEST_F(ExchangeOps, XchAndNrSendTheExchange) {
    RttyApp& a = contest_app(make(), ExchangeKind::ZoneState, "15 DX");
    const auto now = a.platform.clock->utc_now();
    // Both macros give the whole exchange in this kind, so a message written with <NR> for serial
    // contests still sends the right thing.
    EXPECT_EQ(expand_macro("599 <XCH> <NR>", a.settings, a.logbook.qso, now).text, "599 15 DX 15 DX");
    // The default contest macro sends it unchanged.
    a.logbook.qso.call = "W1AW";
    EXPECT_EQ(expand_macro(default_contest_macros()[1].text, a.settings, a.logbook.qso, now).text,
              "\nW1AW 599 15 DX 15 DX W1AW\n");
    a.settings.contest_exchange = ExchangeKind::Serial;
    // The unused serial 7, in three digits; my_exchange still holds "15 DX" but does not count
    // here.
    EXPECT_EQ(expand_macro("<XCH> <NR>", a.settings, a.logbook.qso, now).text, "007 007");
    a.settings.contest_exchange = ExchangeKind::StateOrSerial;
    // A blank exchange counts as none, so this kind falls back to the serial.
    a.settings.my_exchange = " ";
    EXPECT_EQ(expand_macro("<XCH> <NR>", a.settings, a.logbook.qso, now).text, "007 007");
}

TEST_F(ExchangeOps, ExportsOfAZoneAndStateContest) {
    RttyApp& a = contest_app(make(), ExchangeKind::ZoneState, "15 DX");
    a.settings.my_call = "IK2ZEB";
    a.settings.cabrillo.category_operator = "SINGLE-OP";
    a.settings.cabrillo.category_power = "LOW";
    a.settings.cabrillo.address = "Via Roma 1\nMilano";
    a.logbook.qso.call = "W1AW";
    a.logbook.qso.srx = "05 MA";
    a.save_qso();
    const std::filesystem::path adi = data.base.path / "log.adi", cbr = data.base.path / "log.cbr";
    // The fake dialog's answer must be waiting before the export asks for a file name.
    fake.dialogs.replies.push_back(adi);
    export_adif(a.logbook, a.settings, a.platform, a.messages);
    fake.dialogs.replies.push_back(cbr);
    export_cabrillo(a.logbook, a.settings, a.platform, a.messages);
    const std::string adif_text = test::slurp(adi);
    // One received text gives three fields: "05 MA" is kept whole as SRX_STRING, its zone goes out
    // as CQZ without the leading zero, hence length 1, and its state as STATE. The number in each
    // tag is the length of the value after it.
    EXPECT_NE(adif_text.find("<STX_STRING:5>15 DX <SRX_STRING:5>05 MA <CONTEST_ID:10>CQ-WW-RTTY <CQZ:1>5 <STATE:2>MA <EOR>"),
              std::string::npos)
        << adif_text;
    // STX is the numeric serial field, and no serial was sent in this contest.
    EXPECT_EQ(adif_text.find("<STX:"), std::string::npos);
    const std::string cabrillo_text = test::slurp(cbr);
    // The address is one setting with a line break in it, and each of its lines becomes an ADDRESS
    // line of its own.
    EXPECT_NE(cabrillo_text.find("CREATED-BY: ZEB-TTY 0.1.0\nCATEGORY-OPERATOR: SINGLE-OP\nCATEGORY-POWER: LOW\n"
                                 "ADDRESS: Via Roma 1\nADDRESS: Milano\nQSO: 14080 RY 2026-12-18 0915 IK2ZEB"),
              std::string::npos)
        << cabrillo_text;
    EXPECT_NE(cabrillo_text.find("IK2ZEB        599  15 DX W1AW          599  05 MA\n"), std::string::npos);
}

TEST_F(ExchangeOps, ASerialContestExportsAsBefore) {
    RttyApp& a = make();
    a.settings.contest_mode = true;
    // Placed straight in the log, without save_qso. The second QSO belongs to no contest: it goes
    // into the ADIF file, which takes the whole log.
    a.logbook.log = {test::logged("QQ2ABC", 14080, "CONTEST"), test::logged("QQ3DEF", 7040, "")};
    a.logbook.log[0].srx = "05"; // a serial, not a zone
    const std::filesystem::path adi = data.base.path / "log.adi", cbr = data.base.path / "log.cbr";
    fake.dialogs.replies.push_back(adi);
    export_adif(a.logbook, a.settings, a.platform, a.messages);
    fake.dialogs.replies.push_back(cbr);
    export_cabrillo(a.logbook, a.settings, a.platform, a.messages);
    // The expected text comes from the formatter given the log alone, so an exchange field added
    // by the export for this kind would show as a difference.
    EXPECT_EQ(test::slurp(adi), adif(a.logbook.log));
    EXPECT_EQ(test::slurp(cbr), cabrillo(a.logbook.log, "CONTEST", a.settings.my_call));
}
