// process_block: reception state and timestamps, characters into lines,
// end_word, AFC, scope, waterfall rows and the daily received-text file.
#include "app/model/rx_support.h"
#include "support/test_os.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zeb::test {
namespace {

using namespace std::chrono_literals;

// ---------------------------------------------------------------- text lines

TEST(TextLines, PushTextJoinsSameKindAndSplitsOthers) {
    // The vector starts with one empty line because push_text adds to the last line. Only a
    // neighbour of the same kind is joined: the Info segment cuts the Rx text in two, so "K" opens
    // a third segment although an Rx segment stands earlier in the line.
    std::vector<Line> lines(1);
    push_text(lines, Kind::Rx, "CQ");
    push_text(lines, Kind::Rx, " DE");
    push_text(lines, Kind::Info, "[09:15Z] ");
    push_text(lines, Kind::Rx, "K");
    ASSERT_EQ(lines.size(), 1u);
    const auto& segs = lines[0].segments;
    ASSERT_EQ(segs.size(), 3u);
    EXPECT_EQ(segs[0].kind, Kind::Rx);
    EXPECT_EQ(segs[0].text, "CQ DE");
    EXPECT_EQ(segs[1].kind, Kind::Info);
    EXPECT_EQ(segs[2].text, "K");
    EXPECT_EQ(lines[0].text(), "CQ DE[09:15Z] K");
}

TEST(TextLines, LineBoundDropsTheOldest500) {
    struct Case {
        std::size_t before;
        std::size_t after;
    };
    // new_line adds a line first and then cuts 500 once if more than 3000 are there: 2999 becomes
    // 3000 and stays, 3000 becomes 3001 and falls to 2501. From 3500 one cut leaves 3001, so a
    // single call need not bring the count back under the limit.
    for (Case c : {Case{2998, 2999}, Case{2999, 3000}, Case{3000, 2501}, Case{3500, 3001}}) {
        std::vector<Line> lines;
        for (std::size_t i = 0; i < c.before; ++i) {
            lines.emplace_back();
            push_text(lines, Kind::Rx, std::to_string(i));
        }
        new_line(lines);
        EXPECT_EQ(lines.size(), c.after) << c.before;
        EXPECT_TRUE(lines.back().empty());
        // Each line holds its own index as text, so the front line tells how many were dropped:
        // "500" after a cut, "0" without one.
        const std::size_t dropped = c.before >= 3000 ? 500 : 0;
        EXPECT_EQ(lines.front().text(), std::to_string(dropped)) << c.before;
    }
}

TEST(TextLines, Utf8OfCharacters) {
    struct Case {
        char32_t c;
        std::string utf8;
    };
    // The first four take one, two, three and four bytes. 0xD800 is half of a surrogate pair and
    // 0x110000 lies past the last code point; neither has a UTF-8 form, so both come out as
    // U+FFFD, the bytes EF BF BD.
    for (const Case& c : {Case{U'A', "A"}, Case{U'£', "\xC2\xA3"}, Case{U'€', "\xE2\x82\xAC"},
                          Case{U'\U0001F50D', "\xF0\x9F\x94\x8D"}, Case{0xD800, "\xEF\xBF\xBD"},
                          Case{0x110000, "\xEF\xBF\xBD"}}) {
        std::string out;
        append_utf8(out, c.c);
        // The cast shows the code point as a number; C++20 streams refuse to print a char32_t.
        EXPECT_EQ(out, c.utf8) << static_cast<std::uint32_t>(c.c);
    }
}

// ---------------------------------------------------------------- timestamps

// Signal, pause, signal. Both signals carry text without a line feed, so the
// second opening finds a line that already holds text.
TEST(Pipeline, TimestampsFollowTheSquelchGaps) {
    struct Case {
        double pause;
        bool timestamps;
        std::vector<std::string> stamps;
    };
    // The limit lies between the two pauses: after 1.5 s the second signal still belongs to the
    // same reception and gets no stamp, after 2.5 s it is a new one. With stamps switched off the
    // long pause leaves no Info text at all.
    const std::vector<Case> cases = {
        {1.5, true, {"[09:15Z] "}},
        {2.5, true, {"[09:15Z] ", "[09:17Z] "}},
        {2.5, false, {}},
    };
    for (const auto& c : cases) {
        TempHome home;
        FakePlatform fp;
        auto app = make_app(fp, rx_settings(c.timestamps));
        // A new app may already show Info text of its own. Its segments are counted here and cut
        // off the front below, so that only stamps caused by the two signals are compared.
        const auto info_before = segments_of(*app, Kind::Info).size();
        std::vector<float> first = quiet(0.3);
        append(first, rtty("RYRYRYRY"));
        append(first, quiet(c.pause));
        feed(*app, first);
        fp.clock.utc += 2min; // the second opening reads the clock anew
        feed(*app, rtty("RYRYRYRY"));

        auto info = segments_of(*app, Kind::Info);
        info.erase(info.begin(), info.begin() + static_cast<std::ptrdiff_t>(info_before));
        EXPECT_EQ(info, c.stamps) << "pause " << c.pause;
        EXPECT_TRUE(app->receiver.receiving) << "reception follows the squelch with or without stamps";
    }
}

TEST(Pipeline, TimestampGoesIntoAnEmptyLastLine) {
    TempHome home;
    FakePlatform fp;
    auto app = make_app(fp, rx_settings(true));
    ASSERT_TRUE(app->rx_text.lines.back().empty());
    // The text lands in the line that is last now. Indexes are taken from here because lines above
    // it may hold text from the start.
    const std::size_t first = app->rx_text.lines.size() - 1;
    // The whole sequence goes in as one stream with the clock untouched, so both stamps read
    // 09:15. The line feed after "RYRY" leaves an empty last line, and the second stamp has to use
    // that one instead of opening another.
    std::vector<float> s = quiet(0.3);
    append(s, rtty("RYRY\n"));
    append(s, quiet(2.5));
    append(s, rtty("CQ\n"));
    feed(*app, s);

    // An assertion rather than an expectation, since the checks below index up to first + 2 and
    // would read past the end of a shorter vector.
    ASSERT_GE(app->rx_text.lines.size(), first + 3);
    // No empty line before either stamp: each opens the line that follows text.
    EXPECT_EQ(app->rx_text.lines[first].text(), "[09:15Z] RYRY");
    EXPECT_EQ(app->rx_text.lines[first + 1].text(), "[09:15Z] CQ");
    EXPECT_TRUE(app->rx_text.lines[first + 2].empty());
    EXPECT_EQ(app->rx_text.lines[first].segments.front().kind, Kind::Info);
}

TEST(Pipeline, ReceptionEndsAfterTwoQuietSeconds) {
    TempHome home;
    FakePlatform fp;
    auto app = make_app(fp);
    feed(*app, rtty("RYRYRY"));
    EXPECT_TRUE(app->receiver.receiving);
    // One pause of 1.5 s is too short to end reception, the second brings the silence to 3 s. The
    // quiet time must therefore add up across calls of feed and not start again with each one.
    feed(*app, quiet(1.5));
    EXPECT_TRUE(app->receiver.receiving);
    feed(*app, quiet(1.5));
    EXPECT_FALSE(app->receiver.receiving);
    EXPECT_GT(app->receiver.quiet_samples, 22050u);
}

// ---------------------------------------------------------------- characters

TEST(Pipeline, ControlCharactersShapeTheLines) {
    struct Case {
        std::string sent;
        std::vector<std::string> lines; // from the first line the text lands in
    };
    // A "\n" in the sent text goes out as CR LF. Only the line feed opens a line, which is why a
    // lone CR leaves "AB" and "CD" joined, and why a text ending in "\n" has an empty last line in
    // its expected list.
    const std::vector<Case> cases = {
        {"AB\nCD\n", {"AB", "CD", ""}},     // CR LF: one new line
        {"AB\rCD\n", {"ABCD", ""}},         // a lone CR changes nothing
        {"AB\n\nCD\n", {"AB", "", "CD", ""}}, // CR LF CR LF: an empty line between
        {"AB\aCD\n", {"ABCD", ""}},         // BEL is dropped
    };
    for (const auto& c : cases) {
        TempHome home;
        FakePlatform fp;
        auto app = make_app(fp);
        const std::size_t first = app->rx_text.lines.size() - 1;
        feed(*app, rtty(c.sent));
        std::vector<std::string> got;
        for (std::size_t i = first; i < app->rx_text.lines.size(); ++i) got.push_back(app->rx_text.lines[i].text());
        EXPECT_EQ(got, c.lines) << c.sent;
        // With the settings make_app gives by default no stamp may slip in between, so each
        // segment from the first line on has to be received text.
        for (std::size_t i = first; i < app->rx_text.lines.size(); ++i)
            for (const auto& seg : app->rx_text.lines[i].segments) EXPECT_EQ(seg.kind, Kind::Rx);
    }
}

TEST(Pipeline, EveryCharacterReachesTheSinkAsProduced) {
    TempHome home;
    FakePlatform fp;
    auto app = make_app(fp);
    CollectSink sink;
    // The receiver keeps a plain pointer, so the sink has to outlive the feeding.
    app->receiver.sink = &sink;
    const std::u32string& got = sink.got;
    feed(*app, rtty("CQ\r\nDE\a\n"));
    // The sink sees what the lines leave out. Each "\n" is sent as CR LF, so the "\r\n" in the
    // input arrives as CR CR LF, and the BEL that never shows in a line is delivered here.
    EXPECT_EQ(got, U"CQ\r\r\nDE\a\r\n");
}

TEST(Pipeline, SpaceAndLineFeedEndTheWord) {
    struct Case {
        std::string sent;
        std::vector<std::string> calls;
        std::string word;
    };
    // A word counts only once a space or line feed ends it: "DE Q9TEST" leaves the call waiting in
    // word and calls empty. In the third case IK2ABC is heard twice, and the repeat moves it
    // behind Q9TEST instead of listing it a second time.
    const std::vector<Case> cases = {
        {"CQ CQ\n", {}, ""},
        {"CQ CQ", {}, "CQ"},
        {"CQ IK2ABC, Q9TEST IK2ABC\n", {"Q9TEST", "IK2ABC"}, ""},
        {"DE Q9TEST", {}, "Q9TEST"},
    };
    for (const auto& c : cases) {
        TempHome home;
        FakePlatform fp;
        auto app = make_app(fp);
        feed(*app, rtty(c.sent));
        EXPECT_EQ(app->rx_text.calls, c.calls) << c.sent;
        EXPECT_EQ(app->rx_text.word, c.word) << c.sent;
    }
}

// ---------------------------------------------------------------- end_word

TEST(EndWord, CallsNumbersAndAutomaticFilling) {
    struct Case {
        const char* name = "";
        bool contest = false;
        bool autofill = true;
        bool transmitting = false;
        std::string my_call = "N0CALL";
        std::string qso_call = {}, qso_srx = {}, last_logged = {};
        std::vector<std::string> words = {};
        std::vector<std::string> calls = {}, numbers = {};
        // Left empty, these two mean that the field must keep its starting value: the checks then
        // fall back to qso_call and qso_srx.
        std::string want_call = {}, want_srx = {};
    };
    // Eleven different calls, Q1AA to Q1AK, one more than the list holds. The oldest, Q1AA, has to
    // go, hence the begin() + 1 in the expected calls.
    std::vector<std::string> eleven;
    for (char c = 'A'; c <= 'K'; ++c) eleven.push_back(std::string("Q1A") + c);

    // Recording a call and filling the QSO are separate. Contest mode, auto-fill and not
    // transmitting are all needed for the filling, while the chips get the call in each of those
    // cases. A call already in the QSO stays: Q8ABC is recorded but does not replace Q9TEST. Our
    // own call is matched without regard to spaces and case, so " n0call " still keeps N0CALL out
    // of both.
    const std::vector<Case> cases = {
        {.name = "trimmed", .words = {"IK2ABC,"}, .calls = {"IK2ABC"}},
        {.name = "trim keeps slash", .words = {"(QQ2ABC/P)"}, .calls = {"QQ2ABC/P"}},
        {.name = "dedupe", .words = {"IK2ABC", "Q9TEST", "IK2ABC"}, .calls = {"Q9TEST", "IK2ABC"}},
        {.name = "ten at most",
         .words = eleven,
         .calls = std::vector<std::string>(eleven.begin() + 1, eleven.end())},
        {.name = "own call never recorded",
         .contest = true,
         .my_call = " n0call ",
         .words = {"N0CALL"}},
        {.name = "first call fills the QSO",
         .contest = true,
         .words = {"Q9TEST", "Q8ABC"},
         .calls = {"Q9TEST", "Q8ABC"},
         .want_call = "Q9TEST"},
        {.name = "blank call counts as empty",
         .contest = true,
         .qso_call = "  ",
         .words = {"Q9TEST"},
         .calls = {"Q9TEST"},
         .want_call = "Q9TEST"},
        {.name = "no filling outside contest", .words = {"Q9TEST"}, .calls = {"Q9TEST"}},
        {.name = "no filling without autofill",
         .contest = true,
         .autofill = false,
         .words = {"Q9TEST"},
         .calls = {"Q9TEST"}},
        {.name = "no filling while transmitting",
         .contest = true,
         .transmitting = true,
         .words = {"Q9TEST"},
         .calls = {"Q9TEST"}},
        {.name = "last logged call not taken again",
         .contest = true,
         .last_logged = "Q9TEST",
         .words = {"Q9TEST", "Q8ABC"},
         .calls = {"Q9TEST", "Q8ABC"},
         .want_call = "Q8ABC"},
        {.name = "numbers only from lines, by position", .contest = true, .qso_call = "Q9TEST", .words = {"599", "001"},
         .want_call = "Q9TEST"},
    };
    for (const auto& c : cases) {
        TempHome home;
        FakePlatform fp;
        auto app = make_app(fp);
        // The state is put in place before the words are heard, because whether a call fills the
        // QSO is decided while they come in.
        app->settings.contest_mode = c.contest;
        app->settings.contest_autofill = c.autofill;
        app->settings.my_call = c.my_call;
        app->tx.transmitting = c.transmitting;
        app->logbook.qso.call = c.qso_call;
        app->logbook.qso.srx = c.qso_srx;
        app->logbook.last_logged_call = c.last_logged;
        hear_words(*app, c.words);
        EXPECT_EQ(app->rx_text.calls, c.calls) << c.name;
        EXPECT_EQ(app->rx_text.numbers, c.numbers) << c.name;
        EXPECT_EQ(app->logbook.qso.call, c.want_call.empty() ? c.qso_call : c.want_call) << c.name;
        EXPECT_EQ(app->logbook.qso.srx, c.want_srx.empty() ? c.qso_srx : c.want_srx) << c.name;
    }
}

// A call sent three times, one error in each copy: the combined call alone
// reaches the chips and the contest auto-fill; lone calls stay as they were.
TEST(EndWord, RepeatedCallsAreOfferedCombined) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> calls;
    };
    // Copies are combined place by place. In IK2ZZV IK2ZZX IK2ZYV the fifth letters are Z, Z, Y
    // and the sixth V, X, V, so the majority gives IK2ZZV, although two of the three copies are
    // wrong. Calls that differ too much stay apart, as Q9TEST and IK2ZZV do. A new line starts a
    // new group, so the third copy on its own line cannot vote and is offered as heard.
    const std::vector<Case> cases = {
        {"three copies", {"DE IK2ZZV IK2ZZX IK2ZYV"}, {"IK2ZZV"}},
        {"copies then more words", {"DE IK2ZZV IK2ZZX IK2ZYV PSE K"}, {"IK2ZZV"}},
        {"two calls apart", {"Q9TEST DE IK2ZZV K"}, {"Q9TEST", "IK2ZZV"}},
        {"a group ends at the line's end", {"IK2ZZV IK2ZZX", "IK2ZYV"}, {"IK2ZZV", "IK2ZYV"}},
        // As in --calls: a copy with the rest in figures, one with a letter
        // lost; a call among punctuation is offered without it.
        {"copies as noise leaves them", {"DE S51-?: S51ABX S5ABC K"}, {"S51ABC"}},
        {"punctuation around", {"DE (IK2ZZV), K"}, {"IK2ZZV"}},
    };
    for (const Case& c : cases) {
        TempHome home;
        FakePlatform fp;
        auto app = make_app(fp);
        // Both switches are needed for the second check: without them the QSO stays empty whatever
        // the chips show.
        app->settings.contest_mode = true;
        app->settings.contest_autofill = true;
        hear_lines(*app, c.lines);
        EXPECT_EQ(app->rx_text.calls, c.calls) << c.name;
        EXPECT_EQ(app->logbook.qso.call, c.calls.front()) << c.name;
    }
}

// The offer waits for the group's end: the word after it, at the latest.
TEST(EndWord, ACallIsOfferedWhenTheNextWordShowsNoCopy) {
    TempHome home;
    FakePlatform fp;
    auto app = make_app(fp);
    // The space ends the word but not the group, since the next word might be another copy. The
    // list therefore stays empty here, and again after IK2ZZX, which is close enough to count as
    // one.
    for (char ch : std::string("DE IK2ZZV ")) app->rx_text.on_char(static_cast<unsigned char>(ch));
    EXPECT_TRUE(app->rx_text.calls.empty());
    for (char ch : std::string("IK2ZZX ")) app->rx_text.on_char(static_cast<unsigned char>(ch), 0.9f);
    EXPECT_TRUE(app->rx_text.calls.empty());
    // "K" is no copy of the call and so closes the group. The two copies differ only in the last
    // letter, V against X, and the one heard with 0.9 loses.
    for (char ch : std::string("K ")) app->rx_text.on_char(static_cast<unsigned char>(ch));
    EXPECT_EQ(app->rx_text.calls, std::vector<std::string>{"IK2ZZV"}); // the sure copy's last letter wins
}

// Made-up contest lines through the receive path: the received number is the
// one after the report, in a line that names our call or follows our
// transmission, a repeated one first; the chips show the same.
TEST(AutoFill, ContestLinesFillByPosition) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::string qso_call = {}, qso_srx = {};
        bool after_tx = false;
        bool autofill = true;
        std::string want_call = {}, want_srx = {};
        std::vector<std::string> numbers = {};
    };
    // Nine lines with the numbers 001 to 009, one more than the chips keep: the expected list
    // begins at 002.
    std::vector<std::string> nine;
    for (int i = 1; i <= 9; ++i) nine.push_back("QQ1ME 599 00" + std::to_string(i));
    // Position decides, not the look of a word: in "599 ES 73" the 73 does not follow the report
    // directly and is left alone. In letters shift T, O, Q, P and W share their codes with 5, 9,
    // 1, 0 and 2, so TOO is read as 599 and QPW as 102. In "599 012 013 013" the repeated 013
    // beats the 012 in front of it. The chips take a number even when srx is already filled or has
    // no call to belong to.
    const std::vector<Case> cases = {
        {.name = "TU is no number", .lines = {"QQ1ME TU 599 023 023 Q7XYZ"}, .want_call = "Q7XYZ", .want_srx = "023",
         .numbers = {"023"}},
        {.name = "73 and UR are no numbers", .lines = {"Q7XYZ UR 599 ES 73 SK QQ1ME"}, .want_call = "Q7XYZ"},
        {.name = "a number elsewhere is not taken", .lines = {"CQ TEST Q7XYZ 599 023"}, .want_call = "Q7XYZ"},
        {.name = "after our transmission", .lines = {"Q7XYZ 5NN 045"}, .after_tx = true, .want_call = "Q7XYZ",
         .want_srx = "045", .numbers = {"045"}},
        {.name = "the report in letters shift, the number too", .lines = {"QQ1ME TOO QPW Q7XYZ"}, .qso_call = "Q7XYZ",
         .want_call = "Q7XYZ", .want_srx = "102", .numbers = {"102"}},
        {.name = "a repeated number first", .lines = {"QQ1ME 599 012 013 013"}, .qso_call = "Q7XYZ", .want_call = "Q7XYZ",
         .want_srx = "013", .numbers = {"013"}},
        {.name = "srx not overwritten", .lines = {"QQ1ME 599 007"}, .qso_call = "Q9TEST", .qso_srx = "005",
         .want_call = "Q9TEST", .want_srx = "005", .numbers = {"007"}},
        {.name = "srx waits for a call", .lines = {"QQ1ME 599 007"}, .numbers = {"007"}},
        {.name = "chips without auto-fill, eight at most", .lines = nine, .autofill = false,
         .numbers = {"002", "003", "004", "005", "006", "007", "008", "009"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        FakePlatform fp;
        auto app = make_app(fp);
        app->settings.contest_mode = true;
        app->settings.contest_autofill = c.autofill;
        app->settings.my_call = "QQ1ME";
        app->logbook.qso.call = c.qso_call;
        app->logbook.qso.srx = c.qso_srx;
        // The line fed next does not name QQ1ME. Only the echoed character before it makes its
        // number count as sent to us.
        if (c.after_tx) app->rx_text.echo(U'K'); // our transmission went just before
        hear_lines(*app, c.lines);
        EXPECT_EQ(app->logbook.qso.call, c.want_call);
        EXPECT_EQ(app->logbook.qso.srx, c.want_srx);
        EXPECT_EQ(app->rx_text.numbers, c.numbers);
    }
}

// ---------------------------------------------------------------- AFC

struct AfcCase {
    const char* name;
    // In Hz from the Mark setting to the real tone; negative puts the signal below it.
    double offset;
    // A larger value means smaller steps: with 8 a signal 10 Hz off moves the Mark by 1 Hz per
    // row, with 1 a distance of 20 Hz is closed in about one step.
    double afc_time;
    bool transmitting;
    bool loop_test;
    // Cases that give only the first five values run with this tone pair and with AFC on.
    double mark = 2125;
    double shift = 170;
    bool afc = true;
};

// Mark after `rows` spectrum rows of a steady tone pair `offset` Hz above the Mark.
double mark_after_rows(const AfcCase& c, int rows) {
    TempHome home;
    FakePlatform fp;
    Settings s = rx_settings(false, c.afc);
    s.demod.mark = c.mark;
    s.demod.shift = c.shift;
    s.demod.afc_time = c.afc_time;
    auto app = make_app(fp, s);
    app->tx.transmitting = c.transmitting;
    app->tx.loop_test = c.loop_test;
    // A spectrum row needs 512 samples. The extra microsecond keeps rounding from leaving the
    // signal a sample short, and the resize then cuts it to whole rows, so that the number of AFC
    // steps is exact.
    auto sig = tones(c.mark + c.offset, c.mark + c.offset + c.shift, rows * 512.0 / SAMPLE_RATE + 1e-6);
    sig.resize(static_cast<std::size_t>(rows) * 512);
    // One second of faint noise is laid over the tones and repeated by the modulo, whatever the
    // length of the signal.
    const auto noise = quiet(1.0, 0.01);
    for (std::size_t i = 0; i < sig.size(); ++i) sig[i] += noise[i % noise.size()];
    feed(*app, sig);
    return app->settings.demod.mark;
}

// AFC steps once the pair has held still for AFC_ROWS rows: three steps
// take AFC_ROWS + 2 rows.
TEST(Afc, StepSizes) {
    struct Want {
        AfcCase c;
        double mark; // after three steps
    };
    // Three steps of 1 Hz take 2125 to 2128 or 2122. The clamps hold the pair between 100 and 2700
    // Hz: with a shift of 170 the Mark may reach 2530, although the tone sits at 2540, and the
    // signal at 90 pulls it no lower than 100. While transmitting the Mark rests, except in the
    // loop test.
    const std::vector<Want> cases = {
        {{"10 Hz high: 1 Hz per row", 10, 8, false, false}, 2128},
        {{"10 Hz low: 1 Hz per row", -10, 8, false, false}, 2122},
        {{"1.5 Hz: nothing", 1.5, 8, false, false}, 2125},
        {{"afc off", 10, 8, false, false, 2125, 170, false}, 2125},
        {{"transmitting: nothing", 10, 8, true, false}, 2125},
        {{"loop test: follows", 10, 8, true, true}, 2128},
        {{"upper clamp 2700 - shift", 40, 1, false, false, 2500, 170}, 2530},
        {{"lower clamp 100", -20, 1, false, false, 110, 170}, 100},
    };
    const int rows = static_cast<int>(AFC_ROWS) + 2;
    for (const auto& w : cases) EXPECT_EQ(mark_after_rows(w.c, rows), w.mark) << w.c.name;
    // One row short of the hold: nothing yet.
    EXPECT_EQ(mark_after_rows({"10 Hz high, too soon", 10, 8, false, false}, static_cast<int>(AFC_ROWS) - 1), 2125);
}

TEST(Afc, QuickTimeConstantJumpsNearTheSignal) {
    // AFC_ROWS rows allow a single step, and that one has to cover nearly the whole way from 2125
    // to 2145. The 2 Hz of tolerance leave room for the measured tone not being exact.
    const double m = mark_after_rows({"afc_time 1", 20, 1, false, false}, static_cast<int>(AFC_ROWS));
    EXPECT_NEAR(m, 2145, 2);
}

TEST(Afc, HugeShiftKeepsTheMark) {
    // A hand-edited shift of 2750 leaves 100 ... -50 as the range: no move.
    for (double mark : {150.0, 200.0}) {
        const double m = mark_after_rows({"huge shift", 10, 1, false, false, mark, 2750}, static_cast<int>(AFC_ROWS) + 2);
        EXPECT_EQ(m, mark);
    }
}

// ---------------------------------------------------------------- scope

TEST(Pipeline, ScopeKeepsTheNewest1100PairsAndAFlooredPeak) {
    for (const Decoder decoder : {Decoder::Standard, Decoder::Sensitive}) {
        SCOPED_TRACE(decoder == Decoder::Standard ? "standard" : "sensitive");
        TempHome home;
        FakePlatform fp;
        Settings s = rx_settings();
        s.decoder = decoder;
        auto app = make_app(fp, s);
        feed(*app, tones(2125, 2295, 0.5));
        ASSERT_EQ(app->receiver.scope.size(), SCOPE_LEN);
        const auto [mo, so] = std::pair(app->receiver.detector().mark_out(), app->receiver.detector().space_out());
        // The newest pair is at the back and equals what the detector puts out right now; the
        // oldest pairs leave at the front.
        EXPECT_EQ(app->receiver.scope.back().first, mo);
        EXPECT_EQ(app->receiver.scope.back().second, so);
        float peak = 0;
        for (auto [m, sp] : app->receiver.scope) peak = std::max({peak, std::abs(m), std::abs(sp)});
        EXPECT_GT(peak, 0.01f) << "the tone shows";
        // The peak follows the outputs and decays by 0.9995 per sample.
        EXPECT_GE(app->receiver.scope_peak, std::max(std::abs(mo), std::abs(so)));
        // The largest value in the window can be at most 1100 samples old, and 0.9995 to the power
        // of 1100 is about 0.58, so the peak cannot have sunk below that share of it. The upper
        // bound works because the tone is steady: nothing much louder came before the window.
        EXPECT_GE(app->receiver.scope_peak, peak * std::pow(0.9995f, 1100.0f));
        EXPECT_LE(app->receiver.scope_peak, peak * 1.001f);

        // Over 40000 silent samples the decay alone would bring the peak to about two billionths
        // of its value. It has to stop at the floor of 0.001, while the scope keeps its full
        // length.
        feed(*app, std::vector<float>(40000, 0.0f));
        EXPECT_EQ(app->receiver.scope.size(), SCOPE_LEN);
        EXPECT_FLOAT_EQ(app->receiver.scope_peak, 0.001f);
    }
}

// ---------------------------------------------------------------- waterfall

// The image after each block equals moving it down one row per spectrum row,
// whatever the block sizes, also after more rows than the image is high.
TEST(Pipeline, WaterfallRowsScrollInFromTheTop) {
    // A row takes 512 samples, so these blocks bring four rows, one or two, and at most one, often
    // none.
    for (std::size_t block : {std::size_t{2048}, std::size_t{700}, std::size_t{100}}) {
        TempHome home;
        FakePlatform fp;
        Settings s = rx_settings();
        s.waterfall_gain = 3.0f;
        auto app = make_app(fp, s);
        // A second spectrum gets the same samples one at a time and serves as the reference, with
        // the plain method of moving the whole image for each row.
        Spectrum ref;
        std::vector<std::uint8_t> want(app->receiver.wf_image);
        const std::size_t row_bytes = WF_WIDTH * 4;

        auto sig = tones(1000, 1170, 1.2);
        append(sig, quiet(18.6, 0.05)); // about 440 rows
        for (std::size_t i = 0; i < sig.size(); i += block) {
            const std::size_t n = std::min(block, sig.size() - i);
            app->receive_block(std::span<const float>(sig.data() + i, n));
            for (std::size_t k = 0; k < n; ++k) ref.push(sig[i + k]);
            // The floor is read after the whole block, and all rows of the block are coloured with
            // that one value. Taking it row by row would give other colours whenever a block holds
            // several rows. The gain shifts the floor: with 3 a bin at floor_db lies 3 above it
            // and gets 3/45 of the palette.
            const float fl = ref.floor_db - 6.0f + s.waterfall_gain;
            for (std::size_t r = 0; r < ref.row_count(); ++r) {
                // Source and target overlap and the rows move towards the end, so the copy has to
                // run from the back; a forward copy would overwrite rows before reading them. The
                // bottom row drops out, and the newest row ends up on top.
                std::copy_backward(want.begin(), want.end() - static_cast<std::ptrdiff_t>(row_bytes), want.end());
                for (std::size_t b = 0; b < WF_WIDTH; ++b) {
                    const Rgba c = palette((ref.row(r)[b] - fl) / 45.0f);
                    want[4 * b] = c.r, want[4 * b + 1] = c.g, want[4 * b + 2] = c.b, want[4 * b + 3] = c.a;
                }
            }
            // Without this the rows of this block would be drawn again with the next one.
            ref.clear_rows();
            ASSERT_EQ(app->receiver.wf_image, want) << "block " << block << " at " << i;
        }
        EXPECT_EQ(app->receiver.spectrum.row_count(), 0u);
    }
}

TEST(Pipeline, WaterfallStandsStillWithoutRows) {
    TempHome home;
    FakePlatform fp;
    auto app = make_app(fp);
    const auto before = app->receiver.wf_image;
    // 511 samples are one short of a row, so the image must not change yet. The single zero fed
    // afterwards completes the row.
    feed(*app, tones(1000, 1170, 511.0 / SAMPLE_RATE));
    EXPECT_EQ(app->receiver.wf_image, before);
    feed(*app, std::vector<float>(1, 0.0f));
    EXPECT_NE(app->receiver.wf_image, before);
    // Only the top row changed.
    EXPECT_TRUE(std::equal(before.begin(), before.end() - WF_WIDTH * 4, app->receiver.wf_image.begin() + WF_WIDTH * 4));
}

// ---------------------------------------------------------------- daily file

std::string read_file(const std::filesystem::path& p) {
    // Binary mode keeps line ends as they are on disk. A file that cannot be opened reads as an
    // empty string, so a test that cares about its existence has to ask for that separately.
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

TEST(DailyFile, LineGoesToTheDayItEnds) {
    TempHome home;
    FakePlatform fp;
    Settings s = rx_settings();
    s.autosave_text = true;
    auto app = make_app(fp, s, LaunchOptions{});
    // The number is midnight UTC at the start of 19 December 2026, so the first part of the line
    // is heard at 23:59:50 on the 18th and the rest at 00:00:10.
    fp.clock.utc = std::chrono::system_clock::time_point(std::chrono::seconds(1797638400 - 10));
    feed(*app, rtty("CQ CQ"));
    fp.clock.utc += 20s; // past midnight
    feed(*app, rtty(" DE Q9TEST\n"));
    feed(*app, rtty("K\n"));

    const auto dir = data_dir();
    // Text is written once its line is complete. Nothing ended on the 18th, so that day has no
    // file, and the part heard before midnight stands in the next day's file.
    EXPECT_FALSE(std::filesystem::exists(dir / "ricevuto-20261218.txt"));
    EXPECT_EQ(read_file(dir / "ricevuto-20261219.txt"), "CQ CQ DE Q9TEST\nK\n");
}

TEST(DailyFile, WrittenOnlyWhenAskedAndAllowed) {
    struct Case {
        bool autosave;
        LaunchOptions launch;
        bool written;
    };
    const std::vector<Case> cases = {
        {true, LaunchOptions{}, true},
        {false, LaunchOptions{}, false},
        {true, screenshot_to("/tmp/zeb-rx-unused.png"), false},
    };
    for (const auto& c : cases) {
        TempHome home;
        FakePlatform fp;
        auto app = make_app(fp, rx_settings(true), c.launch);
        // Screenshot mode starts from the defaults: set the switch afterwards.
        app->settings.autosave_text = c.autosave;
        // Stamps are on so that the check below can show that the file gets the line with its
        // "[09:15Z] " and not just the received characters.
        app->settings.timestamps = true;
        feed(*app, rtty("CQ DE Q9TEST\n"));
        const auto file = data_dir() / "ricevuto-20261218.txt";
        EXPECT_EQ(std::filesystem::exists(file), c.written);
        if (c.written) {
            EXPECT_EQ(read_file(file), "[09:15Z] CQ DE Q9TEST\n");
        }
    }
}

#ifndef _WIN32
// A FIFO named like the day's file is left alone: reception goes on at once.
TEST(DailyFile, AFifoInItsPlaceIsLeftAlone) {
    // Opening a FIFO for writing normally waits until someone reads from it. If the app tried
    // that, the test would stand still, so the guard limits the time.
    const HangGuard guard(60);
    TempHome home;
    FakePlatform fp;
    Settings s = rx_settings();
    s.autosave_text = true;
    auto app = make_app(fp, s, LaunchOptions{});
    const auto file = data_dir() / "ricevuto-20261218.txt";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    feed(*app, rtty("CQ\nDE\n"));
    // The last line is the empty one opened by the final line feed, so the text to look at is in
    // the line before it.
    EXPECT_EQ(app->rx_text.lines[app->rx_text.lines.size() - 2].text(), "DE");
    // symlink_status looks at the entry itself, so this also shows that the FIFO was not replaced
    // by a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(file)));
}
#endif

TEST(DailyFile, UnwritableFolderIsIgnored) {
    TempHome home;
    // APPDATA names a file, so the data folder cannot be made.
    const auto blocker = home.root() / "file";
    std::ofstream(blocker) << "x";
    // This has to come before make_app, so that the app meets the unusable folder from its start.
    test::set_env("APPDATA", blocker.string());
    FakePlatform fp;
    Settings s = rx_settings();
    s.autosave_text = true;
    auto app = make_app(fp, s, LaunchOptions{});
    feed(*app, rtty("CQ\nDE\n"));
    EXPECT_EQ(app->rx_text.lines[app->rx_text.lines.size() - 2].text(), "DE");
}

} // namespace
} // namespace zeb::test
