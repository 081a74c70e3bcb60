#pragma once
// Macro texts: the variable replacement and the control tags.
#include <string>
#include <string_view>

namespace zeb {

// What the twelve variables stand for when a macro runs.
struct MacroValues {
    std::string my_call;  // <MYCALL>
    std::string my_name;  // <MYNAME>
    std::string my_qth;   // <MYQTH>
    std::string call;     // <CALL>, "QRZ" when empty
    std::string name;     // <NAME>
    std::string rst;      // <RST>
    std::string rnr;      // <RNR>
    std::string nr;       // <NR> and <SERIAL>
    std::string contest;  // <CONTEST>
    std::string utc;      // <UTC>, "HHMM"
    std::string date;     // <DATE>, "%Y-%m-%d"
};

// Replaces the variables one after the other, every occurrence of each; text
// that one replacement brings in is open to the variables after it.
std::string expand_variables(std::string text, const MacroValues& v);

struct ControlTags {
    bool tx = false;  // <TX>
    bool rx = false;  // <RX>
    bool log = false; // <LOG>
};

// Notes which tags occur and deletes every occurrence of them.
ControlTags take_control_tags(std::string& text);

// Every occurrence of `from` replaced by `to`, left to right, without rescanning.
void replace_all(std::string& text, std::string_view from, std::string_view to);

} // namespace zeb
