// The country file: its format, the lookup of calls and portable forms, and
// a malformed line.
#include "contest/country.h"

#include <gtest/gtest.h>

#include <string>

namespace zeb {
namespace {

// A small file in the published layout: fields padded as the real one pads them.
const char* const cty = R"(Sov Mil Order of Malta:   15:  28:  EU:   41.90:   -12.43:    -1.0:  1A:
    1A;
Italy:                    15:  28:  EU:   42.82:   -12.58:    -1.0:  I:
    I,=II0ABC(33)[37]{AF};
Sicily:                   15:  28:  EU:   37.50:   -14.00:    -1.0:  *IT9:
    IB9,IT9,IW9;
Canary Islands:           33:  36:  AF:   28.32:    15.85:     0.0:  EA8:
    AM8,AN8,EA8,EB8;
Fed. Rep. of Germany:     14:  28:  EU:   51.00:   -10.00:    -1.0:  DL:
    DA,DB,DC,DD,DE,DF,DG,DH,DI,DJ,DK,DL,DM,DN,DO,DP,DQ,DR,
    =DL0XYZ(15);
United States:            05:  08:  NA:   37.53:    91.67:     5.0:  K:
    AA,K,N,W,
    K6(3)[6],W6(3)[6],=K2KW(3)[6]<37.00/122.00>~8.0~;
Hawaii:                   31:  61:  OC:   21.12:   157.48:    10.0:  KH6:
    AH6,KH6,NH6,WH6;
Ceuta & Melilla:          14:  37:  AF:   35.90:     5.27:    -1.0:  EA9:
    EA9,EA8,K;
)";

// Parses the sample file once, on the first call, and hands the same table to each test that asks
// for it, so a test must not rely on changing it. The check inside the lambda is EXPECT rather
// than ASSERT because ASSERT returns without a value, which a function that yields a table cannot
// do.
const CountryTable& table() {
    static const CountryTable t = [] {
        auto r = CountryTable::parse(cty);
        EXPECT_TRUE(r.ok()) << r.error();
        return std::move(r).value();
    }();
    return t;
}

TEST(CountryFile, ReadsEntitiesPrefixesAndExactCalls) {
    const CountryTable& t = table();
    ASSERT_EQ(t.entities().size(), 8u);
    // Entities keep the order of the file, so index 2 is the third country line. The star of
    // "*IT9" is not part of the prefix: it is taken off and kept as the wae flag.
    EXPECT_EQ(t.entities()[2].name, "Sicily");
    EXPECT_EQ(t.entities()[2].prefix, "IT9");
    EXPECT_TRUE(t.entities()[2].wae);
    EXPECT_FALSE(t.entities()[1].wae);
    // The entries written with "=" are =II0ABC, =DL0XYZ and =K2KW. They are counted apart from the
    // prefixes, so the sum of prefixes below leaves them out: 18 for Germany is DA to DR without
    // =DL0XYZ.
    EXPECT_EQ(t.exact_count(), 3u);
    // EA8 and K of the last line were there already: the first entry is kept.
    EXPECT_EQ(t.prefix_count(), 1u + 1 + 3 + 4 + 18 + 6 + 4 + 1);
}

// One call and what its lookup must give. When country is nullptr the zones and the continent are
// not looked at, so those rows hold only fillers.
struct Case {
    const char* call;
    const char* country; // nullptr: none
    int cq, itu;
    const char* continent;
};

// Each row pins one step of the lookup. An exact entry is still found behind a portable suffix:
// DL0XYZ/P gives zone 15, where the plain DL prefix would give 14. A country prefix on either side
// of the slash wins over the call's own, so W1AW/KH6 is Hawaii, but the lone digit of W1AW/4 does
// not move the call. /MM and /AM belong to no country.
TEST(CountryFile, LookupTable) {
    const Case cases[] = {
        {"DL1ABC", "Fed. Rep. of Germany", 14, 28, "EU"},
        {"dl1abc", "Fed. Rep. of Germany", 14, 28, "EU"},
        {"DL0XYZ", "Fed. Rep. of Germany", 15, 28, "EU"}, // exact call with its own zone
        {"DL0XY", "Fed. Rep. of Germany", 14, 28, "EU"},  // an exact call is no prefix
        {"DL0XYZA", "Fed. Rep. of Germany", 14, 28, "EU"},
        {"DL1ABC/P", "Fed. Rep. of Germany", 14, 28, "EU"},
        {"DL1ABC/M", "Fed. Rep. of Germany", 14, 28, "EU"},
        {"DL1ABC/QRP", "Fed. Rep. of Germany", 14, 28, "EU"},
        {"DL1ABC/A", "Fed. Rep. of Germany", 14, 28, "EU"},
        {"DL0XYZ/P", "Fed. Rep. of Germany", 15, 28, "EU"},
        {"EA8/DL1ABC", "Canary Islands", 33, 36, "AF"},
        {"DL1ABC/EA8", "Canary Islands", 33, 36, "AF"},
        {"EA8/DL1ABC/P", "Canary Islands", 33, 36, "AF"},
        {"EA8ABC", "Canary Islands", 33, 36, "AF"}, // not Ceuta's later EA8
        {"DL1ABC/MM", nullptr, 0, 0, nullptr},
        {"DL1ABC/AM", nullptr, 0, 0, nullptr},
        {"W1AW/4", "United States", 5, 8, "NA"}, // a call area stays in the country
        {"W1AW", "United States", 5, 8, "NA"},
        {"K6XX", "United States", 3, 6, "NA"}, // prefix override
        {"K2KW", "United States", 3, 6, "NA"},
        {"KH6ABC", "Hawaii", 31, 61, "OC"},   // longest prefix
        {"KH6/W1AW", "Hawaii", 31, 61, "OC"},
        {"W1AW/KH6", "Hawaii", 31, 61, "OC"},
        {"II0ABC", "Italy", 33, 37, "AF"}, // every override of an exact call
        {"IK2ZEB", "Italy", 15, 28, "EU"},
        {"IT9ABC", "Sicily", 15, 28, "EU"},
        {"1A0KM", "Sov Mil Order of Malta", 15, 28, "EU"},
        {"Q7XYZ", nullptr, 0, 0, nullptr},
        {"", nullptr, 0, 0, nullptr},
        {"///", nullptr, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const auto got = table().lookup(c.call);
        if (!c.country) {
            EXPECT_FALSE(got.has_value());
            continue;
        }
        // ASSERT and not EXPECT, because the lines below dereference the result. A failure here
        // ends the whole table, so later rows go unchecked in that run.
        ASSERT_TRUE(got.has_value());
        // The name comes from the entity, while zones and continent come from the match itself.
        // II0ABC shows the difference: its entity is still Italy, but (33)[37]{AF} replaces the
        // 15, 28 and EU of the country line.
        EXPECT_EQ(got->entity->name, c.country);
        EXPECT_EQ(got->cq_zone, c.cq);
        EXPECT_EQ(got->itu_zone, c.itu);
        EXPECT_EQ(got->continent, c.continent);
    }
}

// K2KW carries <37.00/122.00> and ~8.0~, which replace the position and the time of its country.
// Longitude is kept as the file writes it, positive to the west, hence 122 for a Californian
// position and -12.58 for Italy.
TEST(CountryFile, OverridesOfPositionAndTime) {
    const auto k2kw = table().lookup("K2KW");
    ASSERT_TRUE(k2kw);
    EXPECT_FLOAT_EQ(static_cast<float>(k2kw->lat), 37.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(k2kw->lon_west), 122.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(k2kw->utc_offset), 8.0f);
    // W1AW matches a prefix with no overrides, so it must get the values of the country line,
    // untouched by those of K2KW.
    const auto w1aw = table().lookup("W1AW");
    ASSERT_TRUE(w1aw);
    EXPECT_FLOAT_EQ(static_cast<float>(w1aw->lon_west), 91.67f);
    EXPECT_FLOAT_EQ(static_cast<float>(w1aw->utc_offset), 5.0f);
}

// With false as second argument the starred entity is skipped and the search goes on to a shorter
// prefix: IT9ABC no longer stops at IT9 and falls to I, which is Italy.
TEST(CountryFile, WaeEntitiesCanBePassedOver) {
    const auto wae = table().lookup("IT9ABC", true);
    const auto dxcc = table().lookup("IT9ABC", false);
    ASSERT_TRUE(wae && dxcc);
    EXPECT_EQ(wae->entity->name, "Sicily");
    EXPECT_EQ(dxcc->entity->name, "Italy");
}

TEST(CountryFile, WindowsLineEndsAndByteOrderMark) {
    const auto r = CountryTable::parse("\xEF\xBB\xBF"
                                       "Hawaii: 31: 61: OC: 21.12: 157.48: 10.0: KH6:\r\n    KH6,\r\n    NH6;\r\n");
    ASSERT_TRUE(r.ok()) << r.error();
    // NH6 stands on the second prefix line, so finding it shows that the carriage return after
    // "KH6," did not end up in the list. The name below would differ if the byte order mark had
    // stayed stuck to it.
    const auto c = r.value().lookup("NH6XX");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->entity->name, "Hawaii");
}

// A bad piece of file and the beginning of the message it must give. Only the start is compared,
// so a row may stop before the full wording.
struct Bad {
    const char* text;
    const char* error;
};

TEST(CountryFile, MalformedLineIsNamed) {
    const std::string head = "Italy: 15: 28: EU: 42.82: -12.58: -1.0: I:\n    I;\n";
    const Bad cases[] = {
        {"Hawaii: 31: 61: OC: 21.12: 157.48: 10.0:\n    KH6;\n", "cty.dat, riga 3: riga di paese con meno"},
        {"Hawaii: 3x: 61: OC: 21.12: 157.48: 10.0: KH6:\n    KH6;\n", "cty.dat, riga 3: zona CQ «3x» non valida"},
        {"Hawaii: 41: 61: OC: 21.12: 157.48: 10.0: KH6:\n    KH6;\n", "cty.dat, riga 3: zona CQ «41» non valida"},
        {"Hawaii: 31: 91: OC: 21.12: 157.48: 10.0: KH6:\n    KH6;\n", "cty.dat, riga 3: zona ITU «91» non valida"},
        {"Hawaii: 31: 61: XX: 21.12: 157.48: 10.0: KH6:\n    KH6;\n", "cty.dat, riga 3: continente «XX» non valido"},
        {"Hawaii: 31: 61: OC: 95: 157.48: 10.0: KH6:\n    KH6;\n", "cty.dat, riga 3: latitudine «95» non valida"},
        {"Hawaii: 31: 61: OC: 21.12: 157,48: 10.0: KH6:\n    KH6;\n", "cty.dat, riga 3: longitudine «157,48»"},
        {"Hawaii: 31: 61: OC: 21.12: 157.48: ten: KH6:\n    KH6;\n", "cty.dat, riga 3: fuso orario «ten»"},
        {"Hawaii: 31: 61: OC: 21.12: 157.48: 10.0: :\n    KH6;\n", "cty.dat, riga 3: prefisso principale vuoto"},
        {"Hawaii: 31: 61: OC: 21.12: 157.48: 10.0: KH6:\n    KH6,\n    N@6;\n", "cty.dat, riga 5: prefisso «N@6»"},
        {"Hawaii: 31: 61: OC: 21.12: 157.48: 10.0: KH6:\n    KH6(41);\n", "cty.dat, riga 4: prefisso «KH6(41)»"},
        {"Hawaii: 31: 61: OC: 21.12: 157.48: 10.0: KH6:\n    KH6(31;\n", "cty.dat, riga 4: prefisso «KH6(31»"},
        {"Hawaii: 31: 61: OC: 21.12: 157.48: 10.0: KH6:\n    KH6<21.1>;\n", "cty.dat, riga 4: prefisso «KH6<21.1>»"},
        {"Hawaii: 31: 61: OC: 21.12: 157.48: 10.0: KH6:\n    KH6{ZZ};\n", "cty.dat, riga 4: prefisso «KH6{ZZ}»"},
        {"Hawaii: 31: 61: OC: 21.12: 157.48: 10.0: KH6:\n    =;\n", "cty.dat, riga 4: prefisso «=»"},
        {"Hawaii: 31: 61: OC: 21.12: 157.48: 10.0: KH6:\n    KH6; NH6\n", "cty.dat, riga 4: testo dopo il «;»"},
        {"Hawaii: 31: 61: OC: 21.12: 157.48: 10.0: KH6:\n    KH6,\n\n", "cty.dat, riga 5: manca il «;» che chiude i prefissi di Hawaii"},
        {"    KH6;\n", "cty.dat, riga 3: riga di paese con meno"},
    };
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.text);
        const auto r = CountryTable::parse(head + b.text);
        ASSERT_FALSE(r.ok());
        EXPECT_TRUE(r.error().starts_with(b.error)) << r.error();
    }
    // Blank lines alone are an error too, not an empty table. No single line is at fault, so the
    // message carries no line number, and it is compared whole.
    const auto empty = CountryTable::parse("\n  \n");
    ASSERT_FALSE(empty.ok());
    EXPECT_EQ(empty.error(), "cty.dat: il file non contiene paesi");
}

} // namespace
} // namespace zeb
