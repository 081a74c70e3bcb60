// The member tables on a record of their own: what the settings and the log
// rely on, and what a new row (a nested object written only when set, say)
// will.
#include "store/json_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zeb {
namespace {

namespace f = json_fields;
using f::field;
using f::Written;

enum class Tone { Low, High };
// The order matters to LenientEnum: the first pair gives the value used for a name it does not
// know.
constexpr std::array<std::pair<Tone, const char*>, 2> tone_names{{{Tone::Low, "Low"}, {Tone::High, "High"}}};

struct Inner {
    std::string name;
    std::uint32_t count = 0;
    bool operator==(const Inner&) const = default;
};
// One table used in two ways: Outer's items require both keys, while its extra object may lack
// some.
constexpr f::Field<Inner> inner_fields[] = {
    field<&Inner::name, f::Text>("name"),
    field<&Inner::count, f::UInt>("count"),
};

struct Outer {
    bool on = true;
    std::optional<std::string> port;
    float level = 0.5f;
    std::vector<Inner> items;
    Tone tone = Tone::Low;
    Inner extra;              // written only when set
    // The default is not zero, so "default" here means the value in a fresh Outer.
    std::uint8_t digits = 3;  // written only when not 3
    bool operator==(const Outer&) const = default;
};
// The order of the rows is the order of the keys in the output. Rows without a Written argument
// are written whatever their value.
constexpr f::Field<Outer> outer_fields[] = {
    field<&Outer::on, f::Bool>("on"),
    field<&Outer::port, f::OptionalText>("port"),
    field<&Outer::level, f::F32>("level"),
    field<&Outer::items, f::List<f::Object<inner_fields, f::Missing::Refuse>>>("items"),
    field<&Outer::tone, f::LenientEnum<tone_names>>("tone"),
    field<&Outer::extra, f::Object<inner_fields>>("extra", Written::UnlessDefault),
    field<&Outer::digits, f::UInt>("digits", Written::UnlessDefault),
};

std::string write(const Outer& o) {
    JsonWriter w(false);
    f::write_object<Outer>(w, o, outer_fields);
    return w.take();
}

// Empty both when the text is not JSON and when a codec refuses a value, so a half-filled record
// does not get out. Reading starts from a fresh Outer, which is where the values of missing keys
// come from.
std::optional<Outer> read(std::string_view text) {
    const auto doc = json_read::parse(text);
    if (!doc) return std::nullopt;
    Outer o;
    if (!f::read_object<Outer>(*doc, o, outer_fields, f::Missing::Keep)) return std::nullopt;
    return o;
}

} // namespace

// A null port and an empty list are still written; leaving a key out is a choice of its row, not
// of its value.
TEST(JsonFields, RowsWrittenOnlyWhenNotDefaultStayOutOfADefaultRecord) {
    EXPECT_EQ(write(Outer{}), R"({"on":true,"port":null,"level":0.5,"items":[],"tone":"Low"})");
    Outer o;
    o.extra.count = 2;
    o.digits = 4;
    // Once extra differs in one member it is written whole, with its empty name.
    EXPECT_EQ(write(o), R"({"on":true,"port":null,"level":0.5,"items":[],"tone":"Low",)"
                        R"("extra":{"name":"","count":2},"digits":4})");
    // What counts is the value at the time of writing: back at 3, the key disappears again.
    o.digits = 3;
    EXPECT_EQ(write(o).find("digits"), std::string::npos);
}

TEST(JsonFields, EveryMemberReadsBack) {
    Outer o;
    o.on = false;
    o.port = "COM3";
    o.level = 0.25f;
    // 4294967295 and, below, 255 are the largest values their members hold. The level of 0.25 is
    // exact in binary, so comparing with == is sound.
    o.items = {{"a", 1}, {"b", 4294967295u}};
    o.tone = Tone::High;
    o.extra = {"x", 7};
    o.digits = 255;
    const auto back = read(write(o));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, o);
    EXPECT_EQ(read("{}"), Outer{}) << "a missing key keeps a fresh record's value";
}

TEST(JsonFields, WhatEachCodecRefusesOrForgives) {
    struct Case {
        const char* text;
        bool accepted;
    };
    // The numbers are checked against the member's type: 1e39 is beyond a float's largest value,
    // about 3.4e38, and 256 and -1 do not fit in eight unsigned bits. Unknown keys are passed
    // over, in an item as well as at the top.
    const Case cases[] = {
        {R"({"on": 1})", false},
        {R"({"port": 5})", false},
        {R"({"level": 1e39})", false},
        {R"({"digits": 256})", false},
        {R"({"digits": -1})", false},
        {R"({"items": [{"name": "a"}]})", false}, // every key of an item is required
        {R"({"items": [{"name": "a", "count": 1, "other": 0}]})", true},
        {R"({"items": {}})", false},
        {R"({"extra": {"name": "a"}})", true}, // ... not of this object
        {R"({"extra": []})", false},
        {R"({"tone": "Middle"})", true}, // unknown: the first name's value
        {R"({"tone": 3})", true},
        {R"({"unknown": [1, 2]})", true},
        {R"([])", false},
    };
    for (const Case& c : cases) EXPECT_EQ(read(c.text).has_value(), c.accepted) << c.text;
    EXPECT_EQ(read(R"({"tone": "Middle"})")->tone, Tone::Low);
    EXPECT_EQ(read(R"({"items": [{"name": "a", "count": 1}]})")->items, (std::vector<Inner>{{"a", 1}}));
}

TEST(JsonFields, KeysInTableOrder) {
    // Rows that a default record leaves out are listed as well, so the count is 7 although
    // write(Outer{}) gives five keys.
    const auto keys = f::keys<Outer>(outer_fields);
    ASSERT_EQ(keys.size(), 7u);
    EXPECT_EQ(keys[0].name, "on");
    EXPECT_EQ(keys[5].name, "extra");
    EXPECT_EQ(keys[5].written, Written::UnlessDefault);
    EXPECT_EQ(keys[4].written, Written::Always);
}

} // namespace zeb
