/*
 * Checks the ADIF and Cabrillo exports from the question put to the user to the file on disk and
 * the closing message. The tests queue answers in the fake dialogs, run an export on the app's log
 * and settings, then look at the recorded dialog calls, the messages or the file. Answers must be
 * queued before the export and are used in order. Expected contents come from the adif and
 * cabrillo formatters, so these tests cover the path around them and not the formats.
 */
#include "app/app_env.h"

#include "log/export.h"

#include <system_error>

using namespace zeb;
class ExportOps : public zeb::test::AppTest {};
using zeb::test::logged;

TEST_F(ExportOps, AdifExportWritesTheWholeLog) {
    RttyApp& a = make();
    a.logbook.log = {logged("QQ2ABC", 14080, "CQ WW"), logged("QQ3DEF", 7040, "")};
    const std::filesystem::path out = data.base.path / "registro.adi";
    // 5000 bytes is more than two QSOs need, so an export that wrote over the start without
    // cutting the file would leave a tail of x.
    test::spit(out, std::string(5000, 'x')); // an older, longer file
    fake.dialogs.replies.push_back(out);
    export_adif(a.logbook, a.settings, a.platform, a.messages);
    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    const auto& call = fake.dialogs.calls[0];
    EXPECT_TRUE(call.save);
    EXPECT_EQ(call.filter.name, "ADIF");
    EXPECT_EQ(call.filter.extensions, std::vector<std::string>{"adi"});
    EXPECT_EQ(call.proposed, "registro.adi");
    EXPECT_EQ(test::slurp(out), adif(a.logbook.log));
    EXPECT_EQ(a.messages.latest(), "Esportati 2 QSO in ADIF");
}

TEST_F(ExportOps, CabrilloExportProposesAName) {
    RttyApp& a = make();
    // The outer spaces are dropped before the name is used: inner ones become underscores in the
    // proposed file name, and the QSOs still match "CQ WW RTTY".
    a.settings.contest_name = " CQ WW RTTY ";
    a.settings.my_call = "N0CALL";
    // Four QSOs, of which the second is from another contest and the last from none, so the
    // message must count 2.
    a.logbook.log = {logged("QQ2ABC", 14080, "CQ WW RTTY"), logged("QQ3DEF", 7040, "OTHER"),
             logged("QQ4GHI", 21080, "CQ WW RTTY"), logged("QQ5JKL", 7040, "")};
    const std::filesystem::path out = data.base.path / "cq.log";
    fake.dialogs.replies.push_back(out);
    export_cabrillo(a.logbook, a.settings, a.platform, a.messages);
    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    const auto& call = fake.dialogs.calls[0];
    EXPECT_EQ(call.filter.name, "Cabrillo");
    EXPECT_EQ(call.filter.extensions, (std::vector<std::string>{"log", "cbr", "txt"}));
    EXPECT_EQ(call.proposed, "CQ_WW_RTTY-N0CALL.log");
    EXPECT_EQ(test::slurp(out), cabrillo(a.logbook.log, "CQ WW RTTY", "N0CALL"));
    EXPECT_EQ(a.messages.latest(), "Esportati 2 QSO del contest CQ WW RTTY in Cabrillo");
}

TEST_F(ExportOps, EmptyLogExportsCountZero) {
    RttyApp& a = make();
    const std::filesystem::path adi = data.base.path / "vuoto.adi";
    const std::filesystem::path cbr = data.base.path / "vuoto.log";
    // One answer for each export, in calling order.
    fake.dialogs.replies = {adi, cbr};
    export_adif(a.logbook, a.settings, a.platform, a.messages);
    EXPECT_EQ(a.messages.latest(), "Esportati 0 QSO in ADIF");
    EXPECT_EQ(test::slurp(adi), adif({}));
    export_cabrillo(a.logbook, a.settings, a.platform, a.messages);
    EXPECT_EQ(a.messages.latest(), "Esportati 0 QSO del contest CONTEST in Cabrillo");
    EXPECT_EQ(fake.dialogs.calls[1].proposed, "CONTEST-N0CALL.log");
    EXPECT_EQ(test::slurp(cbr), cabrillo({}, "CONTEST", "N0CALL"));
}

// A portable call proposes a file, not a folder named after the call.
TEST_F(ExportOps, PortableCallProposesAFileName) {
    RttyApp& a = make();
    a.settings.my_call = "IK1ABC/P";
    a.settings.contest_name = "CQ WW";
    // An empty answer means the user cancelled. The proposed name is recorded all the same, and
    // that is all this test needs.
    fake.dialogs.replies = {std::nullopt};
    export_cabrillo(a.logbook, a.settings, a.platform, a.messages);
    ASSERT_EQ(fake.dialogs.calls.size(), 1u);
    EXPECT_EQ(fake.dialogs.calls[0].proposed, "CQ_WW-IK1ABC-P.log");
}

TEST_F(ExportOps, CancelledExportsAreSilent) {
    RttyApp& a = make();
    a.logbook.log = {logged("QQ2ABC", 14080, "CONTEST")};
    // A message from before the exports: if it is still the latest at the end, cancelling said
    // nothing.
    a.messages.set(Topic::Action, "prima");
    fake.dialogs.replies = {std::nullopt, std::nullopt};
    export_adif(a.logbook, a.settings, a.platform, a.messages);
    export_cabrillo(a.logbook, a.settings, a.platform, a.messages);
    EXPECT_EQ(fake.dialogs.calls.size(), 2u);
    EXPECT_EQ(a.messages.latest(), "prima");
    EXPECT_EQ(test::names_starting(data.base.path, "registro").size(), 0u);
}

TEST_F(ExportOps, WriteErrorsAreReported) {
    RttyApp& a = make();
    a.logbook.log = {logged("QQ2ABC", 14080, "CONTEST")};
    const auto before = a.logbook.log;
    // The expected text is taken from the standard library, because its wording differs between
    // systems.
    const std::string missing = std::generic_category().message(ENOENT);
    // The folder "manca" is never created, so neither file can be opened.
    fake.dialogs.replies = {data.base.path / "manca" / "registro.adi", data.base.path / "manca" / "c.log"};
    export_adif(a.logbook, a.settings, a.platform, a.messages);
    EXPECT_EQ(a.messages.latest(), "Errore: " + missing);
    // Cleared so that the second export has to report its own error; both texts are the same.
    a.messages.clear_all();
    export_cabrillo(a.logbook, a.settings, a.platform, a.messages);
    EXPECT_EQ(a.messages.latest(), "Errore: " + missing);
    EXPECT_EQ(a.logbook.log, before);
    // The answer is now an existing folder instead of a file, which fails with a different system
    // error.
    fake.dialogs.replies = {data.base.path};
    export_adif(a.logbook, a.settings, a.platform, a.messages);
    EXPECT_EQ(a.messages.latest(), "Errore: " + std::generic_category().message(EISDIR));
}
