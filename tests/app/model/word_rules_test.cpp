/*
 * Checks the path of a received word from displayed text to the QSO, without a window or real
 * font. Segments are joined into one block of text, a pointer position becomes a character index
 * in it, the index becomes a word range, and the trimmed word becomes a call, a received exchange
 * or nothing. The same word is also tested for its colour, its search hit and its menu entries,
 * which have to agree on what it is. Layout tests use a made-up advance table, so expected
 * positions are plain multiples of 10.
 */
#include "app/model/text_layout.h"

#include "contest/exchange.h"
#include "log/qso.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeb {
namespace {

// Elements of an initializer list are const, so each segment list is copied into its Line. An
// empty inner list makes a line without segments, which the layout tests use as a blank row.
std::vector<Line> make_lines(std::initializer_list<std::vector<Segment>> ls) {
    std::vector<Line> out;
    for (const auto& segs : ls) out.push_back(Line{segs});
    return out;
}

// The range is half-open in bytes, begin up to but not including end, so an empty range gives "".
// Returning a string rather than a view keeps the result valid when the text was a temporary.
std::string word_of(std::string_view text, std::size_t i) {
    const WordRange r = word_at(text, i);
    return std::string(text.substr(r.begin, r.end - r.begin));
}

// Trimming works on the two ends only: the hyphen in 599-001 stays because it is inside. The marks
// around DL1XYZ are two bytes each in UTF-8, so both bytes have to go.
TEST(TextWords, TrimKeepsLettersDigitsAndSlash) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"IK2ABC,", "IK2ABC"}, {"(023),", "023"}, {"..IK2ABC/P!", "IK2ABC/P"}, {",.;", ""},
                 {"", ""},              {"599-001", "599-001"}, {"«DL1XYZ»", "DL1XYZ"}};
    for (const Case& c : cases) EXPECT_EQ(trim_word(c.in), c.out) << c.in;
}

TEST(TextWords, WordUnderThePointer) {
    const std::string t = "CQ DE IK2ABC   K\n599-001\n";
    struct Case {
        // Byte offset in t: the call fills 6 to 11, the spaces are 12 to 14, K is 15 and its line
        // feed 16. The text ends with a line feed at 24, so 500 falls back to 24, which counts
        // with the word just before it.
        std::size_t index;
        const char* word;
    } cases[] = {
        {0, "CQ"},       {1, "CQ"},       {2, "CQ"}, // the space just after a word belongs to it
        {3, "DE"},       {6, "IK2ABC"},   {11, "IK2ABC"},
        {12, "IK2ABC"},  {13, ""},        {14, ""}, // a run of spaces: nothing
        {15, "K"},       {16, "K"},       // the line feed right after K
        {17, "599-001"}, {500, "599-001"}, // past the end: the last character
    };
    for (const Case& c : cases) EXPECT_EQ(word_of(t, c.index), c.word) << c.index;
    // Empty text has no last character to fall back to, and a line feed that follows another has
    // no word before it; both must give an empty range.
    EXPECT_TRUE(word_at("", 3).empty());
    EXPECT_TRUE(word_at("\n\n", 1).empty());
}

TEST(TextWords, DoubleClickedWordGoesToTheQso) {
    using W = WordUse::What;
    struct Case {
        const char* word;
        bool contest;
        W what;
        const char* value;
    } cases[] = {
        {"IK2ABC,", false, W::Call, "IK2ABC"},
        {"ik2abc", false, W::Call, "IK2ABC"}, // upper-cased first
        {"599-001", true, W::Serial, "001"},  // 599 is a report, not a serial
        {"012-013", true, W::Serial, "013"},  // the last accepted piece
        {"(023),", true, W::Serial, "023"},
        {"QPP", true, W::Serial, "100"},
        {"012-013", false, W::Nothing, ""}, // numbers need contest mode
        {"001", false, W::Nothing, ""},
        {"599", true, W::Nothing, ""},
        {",,,", true, W::Nothing, ""},
        {"HELLO", true, W::Nothing, ""},
    };
    // The value is compared for Nothing too, so a rejected word must leave it empty. In QPP, Q
    // reads as 1 and P as 0, hence 100.
    for (const Case& c : cases) {
        const WordUse u = use_word(c.word, c.contest);
        EXPECT_EQ(u.what, c.what) << c.word;
        EXPECT_EQ(u.value, c.value) << c.word;
    }
}

TEST(TextWords, ApplyingAWordSetsFieldAndStatus) {
    QsoEntry q;
    q.srx = "old";
    EXPECT_EQ(apply_word_use({WordUse::What::Nothing, ""}, q), "");
    // Comparing the whole entry, not just srx, shows that a word of no use changes no other field.
    EXPECT_EQ(q, [] { QsoEntry e; e.srx = "old"; return e; }());

    EXPECT_EQ(apply_word_use(use_word("IK2ABC", false), q), "Nominativo IK2ABC copiato nel QSO");
    EXPECT_EQ(q.call, "IK2ABC");

    // Continues with the entry that already holds the call: storing the serial must replace "old"
    // in srx and leave the call alone.
    EXPECT_EQ(apply_word_use(use_word("599-001", true), q), "Progressivo 001 copiato in N. ric.");
    EXPECT_EQ(q.srx, "001");
    EXPECT_EQ(q.call, "IK2ABC");
    // Outside a serial contest the box is "Scambio ric.".
    EXPECT_EQ(apply_word_use(use_word("599-14", true, false), q, false), "Scambio 14 copiato in Scambio ric.");
    EXPECT_EQ(q.srx, "14");
}

TEST(TextWords, ContextMenuEntries) {
    using A = MenuEntry::Action;
    struct Case {
        const char* word;
        bool contest;
        // Order matters: the entry that uses the word comes first, then copying the word, then
        // copying everything. An empty word leaves only the last one.
        std::vector<MenuEntry> entries;
    } cases[] = {
        {"IK2ABC", false,
         {{A::UseCall, "Usa «IK2ABC» come nominativo"}, {A::CopyWord, "Copia «IK2ABC»"}, {A::CopyAll, "Copia tutto il testo ricevuto"}}},
        // Upper-cased for the test and the label, copied as displayed.
        {"ik2abc,", true,
         {{A::UseCall, "Usa «IK2ABC,» come nominativo"}, {A::CopyWord, "Copia «ik2abc,»"}, {A::CopyAll, "Copia tutto il testo ricevuto"}}},
        {"012-013", true,
         {{A::UseSerial, "Usa «012-013» come progressivo ricevuto"}, {A::CopyWord, "Copia «012-013»"}, {A::CopyAll, "Copia tutto il testo ricevuto"}}},
        {"599-001", false, {{A::CopyWord, "Copia «599-001»"}, {A::CopyAll, "Copia tutto il testo ricevuto"}}},
        {"599", true, {{A::CopyWord, "Copia «599»"}, {A::CopyAll, "Copia tutto il testo ricevuto"}}},
        {"", true, {{A::CopyAll, "Copia tutto il testo ricevuto"}}},
    };
    for (const Case& c : cases) {
        const auto got = context_entries(c.word, c.contest);
        // ASSERT ends the test on a different size, so the loop below can't index past the shorter
        // list.
        ASSERT_EQ(got.size(), c.entries.size()) << c.word;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].action, c.entries[i].action) << c.word << " " << i;
            EXPECT_EQ(got[i].label, c.entries[i].label) << c.word << " " << i;
        }
    }
}

TEST(TextWords, CopyAllTakesTheLast400LinesSaveTakesAll) {
    std::vector<Line> lines;
    // Two segments of different kinds per line: the expected "L50!" shows that both are copied,
    // joined without a separator.
    for (int i = 0; i < 450; ++i) lines.push_back(Line{{{Kind::Rx, std::string("L").append(std::to_string(i))}, {Kind::Tx, "!"}}});
    const std::string shown = displayed_text(lines);
    const std::string all = all_text(lines);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 400);
    // rfind with position 0 can match only at the start, so this is a "starts with" test. Of 450
    // lines the last 400 remain, so the first shown is 450 - 400 = 50.
    EXPECT_EQ(shown.rfind("L50!\n", 0), 0u);
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 450);
    EXPECT_EQ(all.rfind("L0!\nL1!\n", 0), 0u);
    EXPECT_EQ(all.substr(all.size() - 6), "L449!\n");
    // A line without segments still counts as a line and gives its line feed.
    EXPECT_EQ(displayed_text(make_lines({{}})), "\n");
}

TEST(TextWords, SearchAndColouring) {
    // The word is upper-cased before the comparison and may contain the searched text anywhere.
    // The reverse doesn't count: IK2 is no hit for IK2ABC. An empty search hits nothing, or every
    // word would be marked.
    EXPECT_TRUE(word_matches("ik2abc,", "K2A"));
    EXPECT_TRUE(word_matches("IK2ABC", "IK2ABC"));
    EXPECT_FALSE(word_matches("IK2", "IK2ABC"));
    EXPECT_FALSE(word_matches("XK2", "IK2"));
    EXPECT_FALSE(word_matches("ABC", ""));

    struct Case {
        const char* word;
        Kind kind;
        bool contest;
        WordClass cls;
    } cases[] = {
        {"IK2ABC", Kind::Rx, false, WordClass::Call},  {"IK2ABC", Kind::Tx, false, WordClass::Plain},
        {"IK2ABC", Kind::Info, true, WordClass::Plain}, {"599-001", Kind::Rx, true, WordClass::Serial},
        {"599-001", Kind::Rx, false, WordClass::Plain}, {"599", Kind::Rx, true, WordClass::Plain},
        {"ik2abc", Kind::Rx, false, WordClass::Plain}, // lower case is never a call
    };
    // Only received text is coloured. Unlike use_word, which upper-cases first, this takes the
    // word as displayed, so ik2abc stays plain here though a double click accepts it.
    for (const Case& c : cases) EXPECT_EQ(classify_word(c.word, c.kind, c.contest), c.cls) << c.word;
}

// Every ASCII character is w wide and any other 2w. The lambda captures w by value because it
// outlives this call inside the returned Advance.
Advance fixed_advance(float w) {
    Advance a;
    a.ascii.fill(w);
    a.other = [w](char32_t) { return 2 * w; };
    return a;
}

TEST(TextWords, LayoutWithoutWrapping) {
    const auto lines = make_lines({{{Kind::Rx, "CQ DE IK2ABC "}, {Kind::Tx, "IK2ABC"}}, {}, {{Kind::Rx, "599-001 ok"}}});
    const Advance adv = fixed_advance(10);
    TextLayout l;
    // Width 0 means no wrapping, so each line is one row. The search text K2A must mark both
    // calls, received and sent, though only the received one is coloured.
    layout_text(lines, 0, adv, true, "K2A", l);
    EXPECT_EQ(l.block, displayed_text(lines));
    ASSERT_EQ(l.rows.size(), 3u);
    EXPECT_EQ(l.rows[1].begin, l.rows[0].end);
    EXPECT_EQ(l.rows[1].end, l.rows[1].begin + 1); // the empty line is its line feed

    struct Want {
        const char* text;
        // Ten per character from the row's start, across segments: "CQ DE " is 6 characters, so
        // the first call is at 60; it ends at 120, and after the space the sent one starts at 130.
        float x;
        std::uint32_t row;
        Kind kind;
        WordClass cls;
        bool hit;
    } want[] = {
        {"CQ", 0, 0, Kind::Rx, WordClass::Plain, false},        {"DE", 30, 0, Kind::Rx, WordClass::Plain, false},
        {"IK2ABC", 60, 0, Kind::Rx, WordClass::Call, true},     {"IK2ABC", 130, 0, Kind::Tx, WordClass::Plain, true},
        {"599-001", 0, 2, Kind::Rx, WordClass::Serial, false}, {"ok", 80, 2, Kind::Rx, WordClass::Plain, false},
    };
    ASSERT_EQ(l.runs.size(), std::size(want));
    for (std::size_t i = 0; i < l.runs.size(); ++i) {
        const TextRun& r = l.runs[i];
        EXPECT_EQ(l.block.substr(r.byte, r.len), want[i].text) << i;
        EXPECT_FLOAT_EQ(r.x, want[i].x) << i;
        // Holds because these words are all ASCII, so the byte length equals the number of
        // characters.
        EXPECT_FLOAT_EQ(r.w, 10.0f * static_cast<float>(r.len)) << i;
        EXPECT_EQ(r.row, want[i].row) << i;
        EXPECT_EQ(r.kind, want[i].kind) << i;
        EXPECT_EQ(r.cls, want[i].cls) << i;
        EXPECT_EQ(r.hit, want[i].hit) << i;
    }

    // Pointer positions to words, through the character under the pointer.
    struct Point {
        float x;
        std::size_t row;
        const char* word;
    } points[] = {
        {5, 0, "CQ"},     {25, 0, "CQ"},  {35, 0, "DE"},  {125, 0, "IK2ABC"}, {135, 0, "IK2ABC"},
        {900, 0, "IK2ABC"}, {3, 1, ""},   {-4, 2, "599-001"}, {75, 2, "599-001"}, {900, 2, "ok"},
        {5, 9, "ok"}, // below the last row: the last character
    };
    // For example, x 125 in row 0 is character 12, the space after the first call, which belongs
    // to that call; 135 is already in the second. Positions left or right of a row stay within
    // that row.
    for (const Point& p : points)
        EXPECT_EQ(word_of(l.block, char_at(l, adv, p.x, p.row)), p.word) << p.x << "," << p.row;
}

TEST(TextWords, LayoutWrapsAtWordsAndBreaksLongWords) {
    const auto lines = make_lines({{{Kind::Rx, "AAA BBB CCCCCCCCCCCC D"}}});
    const Advance adv = fixed_advance(10);
    TextLayout l;
    // A width of 50 holds five characters. BBB would end at 70 after "AAA ", so it moves down. The
    // twelve Cs start a row of their own and split 5, 5 and 2, leaving room for " D".
    layout_text(lines, 50, adv, false, "", l);
    std::vector<std::string> rows;
    for (const TextRow& r : l.rows) rows.push_back(l.block.substr(r.begin, r.end - r.begin));
    EXPECT_EQ(rows, (std::vector<std::string>{"AAA ", "BBB ", "CCCCC", "CCCCC", "CC D\n"}));
    // The small margin allows for float rounding in the summed widths.
    for (const TextRun& r : l.runs) EXPECT_LE(r.x + r.w, 50.0f + 1e-3f);
    // Right of a row that ends in a space: the word before it.
    EXPECT_EQ(word_of(l.block, char_at(l, adv, 45, 1)), "BBB");
    EXPECT_EQ(word_of(l.block, char_at(l, adv, 45, 0)), "AAA");
    // A broken word is still one word.
    EXPECT_EQ(word_of(l.block, char_at(l, adv, 5, 3)), "CCCCCCCCCCCC");
}

TEST(TextWords, LayoutOfWideCharactersAndTheLineBound) {
    // "è" is two bytes and (here) twice as wide: positions follow characters.
    const auto lines = make_lines({{{Kind::Rx, "PERCHÈ NO"}}});
    const Advance adv = fixed_advance(10);
    TextLayout l;
    layout_text(lines, 0, adv, false, "", l);
    ASSERT_EQ(l.runs.size(), 2u);
    // Five letters of 10 and one of 20 make 70; the space takes the next 10, so NO starts at 80.
    // Counting bytes would give other figures.
    EXPECT_FLOAT_EQ(l.runs[0].w, 70);
    EXPECT_FLOAT_EQ(l.runs[1].x, 80);
    EXPECT_EQ(word_of(l.block, char_at(l, adv, 62, 0)), "PERCHÈ");

    std::vector<Line> many;
    for (int i = 0; i < 450; ++i) many.push_back(Line{{{Kind::Rx, std::string("L").append(std::to_string(i))}}});
    // The same layout object is filled again: the earlier row and runs must be gone, or the row
    // count and the first run would be wrong.
    layout_text(many, 0, adv, false, "", l);
    EXPECT_EQ(l.rows.size(), VIEW_LINES);
    EXPECT_EQ(l.block.substr(l.runs.front().byte, l.runs.front().len), "L50");
}

TEST(TextWords, Utf8DecodingIsSafeOnBadBytes) {
    const std::string s = "a\xC3\xA8\xE2\x82\xAC\xF0\x9F\x94\x8E\xFF\xC3";
    std::vector<char32_t> got;
    // The loop has no step of its own: utf8_next moves i forward, and must do so on bad bytes too
    // or the loop would never end. FF can't start a character, and the final C3 lacks its second
    // byte; each gives one U+FFFD.
    for (std::size_t i = 0; i < s.size();) got.push_back(utf8_next(s, i));
    EXPECT_EQ(got, (std::vector<char32_t>{U'a', U'è', U'€', U'🔎', 0xFFFD, 0xFFFD}));
}

// Outside a serial contest letters are not read as figures: TO is Torino, PI Pisa.
TEST(TextWords, LettersAsFiguresOnlyWhereTheExchangeIsASerial) {
    struct Case {
        const char* word;
        const char* serial; // with letters read as figures
        const char* figures; // figures only; nullptr: no number
    } const cases[] = {
        {"TO", "59", nullptr}, {"PI", "08", nullptr}, {"QPP", "100", nullptr}, {"023", "023", "023"},
        {"(14),", "14", "14"}, {"599-TO", "59", nullptr}, {"TO-14", "14", "14"}, {"MA", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const auto any = serial_piece(c.word), figures = serial_piece(c.word, false, false);
        // value_or turns "no number" into an empty string, so a null in the table can be compared
        // as text.
        EXPECT_EQ(any.value_or(""), c.serial ? c.serial : "");
        EXPECT_EQ(figures.value_or(""), c.figures ? c.figures : "");
        // Colour, double click and menu must give the same answer for a word, or one would offer
        // what another refuses.
        EXPECT_EQ(classify_word(c.word, Kind::Rx, true, false) == WordClass::Serial, c.figures != nullptr);
        EXPECT_EQ(use_word(c.word, true, false).what == WordUse::What::Serial, c.figures != nullptr);
        const bool offered = context_entries(c.word, true, false).size() == 3;
        EXPECT_EQ(offered, c.figures != nullptr);
    }
}

// Where the contest exchanges a state or province (Roundup, CQ WW), its
// abbreviation goes to the received exchange; elsewhere it is nothing.
TEST(TextWords, AStateOrProvinceIsTheExchangeWhereTheContestAsksForOne) {
    struct Case {
        const char* word;
        // Passed as the last argument of use_word and context_entries; it adds abbreviations to
        // what is accepted, while figures such as 14 still count.
        bool regions;
        const char* exchange; // nullptr: nothing
    } const cases[] = {
        {"MA", true, "MA"},  {"on,", true, "ON"}, {"TO", true, "TO"}, {"QC", true, "QC"},
        {"MA", false, nullptr}, {"XX", true, nullptr}, {"14", true, "14"}, {"IK2ABC", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word) + (c.regions ? " regions" : ""));
        const WordUse u = use_word(c.word, true, false, c.regions);
        EXPECT_EQ(u.what == WordUse::What::Serial, c.exchange != nullptr);
        // With nothing expected the value isn't checked: IK2ABC is still taken as a call and has a
        // value of its own.
        if (c.exchange) {
            EXPECT_EQ(u.value, c.exchange);
        }
        const auto menu = context_entries(c.word, true, false, c.regions);
        // Size alone isn't enough, since IK2ABC also gives three entries, the first of them for a
        // call.
        const bool offered = menu.size() == 3 && menu[0].action == MenuEntry::Action::UseSerial;
        EXPECT_EQ(offered, c.exchange != nullptr);
    }
    EXPECT_EQ(use_word("MA", false, false, true).what, WordUse::What::Nothing) << "outside contest mode";
    QsoEntry q;
    EXPECT_EQ(apply_word_use(use_word("MA", true, false, true), q, false), "Scambio MA copiato in Scambio ric.");
    EXPECT_EQ(q.srx, "MA");
    // The label says "scambio" here, where a serial contest has "progressivo".
    EXPECT_EQ(context_entries("ON", true, false, true)[0].label, "Usa «ON» come scambio ricevuto");
    for (ExchangeKind k : {ExchangeKind::ZoneState, ExchangeKind::StateOrSerial, ExchangeKind::Free})
        EXPECT_TRUE(exchanges_region(k));
    for (ExchangeKind k : {ExchangeKind::Serial, ExchangeKind::Zone}) EXPECT_FALSE(exchanges_region(k));
}

} // namespace
} // namespace zeb
