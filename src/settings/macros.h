#pragma once
// Macro texts: the variable replacement and the control tags.
#include <cstddef>
#include <string>
#include <string_view>

namespace zeb {

// What the thirteen variables stand for when a macro runs.
struct MacroValues {
    std::string my_call;  // <MYCALL>
    std::string my_name;  // <MYNAME>
    std::string my_qth;   // <MYQTH>
    std::string call;     // <CALL>, "QRZ" when empty
    std::string name;     // <NAME>
    std::string rst;      // <RST>
    std::string rnr;      // <RNR>
    std::string nr;       // <NR> and <SERIAL>
    std::string xch;      // <XCH>: the exchange to send (in a serial contest the serial)
    std::string contest;  // <CONTEST>
    std::string utc;      // <UTC>, "HHMM"
    std::string date;     // <DATE>, "%Y-%m-%d"
};

struct ControlTags {
    bool tx = false;  // <TX>
    bool rx = false;  // <RX>
    bool log = false; // <LOG>
};

// The most characters a transmission holds waiting: about 27 minutes at
// 45.45 baud, far beyond any message, and a few tens of kilobytes.
inline constexpr std::size_t TX_TEXT_MAX = 10000;

struct ExpandedMacro {
    std::string text;  // variables replaced, control tags removed
    ControlTags tags;  // the tags the macro's own text holds
    bool cut = false;  // the text reached the bound and ends there
};

// One pass over the macro's own text: variables and tags are recognised
// there only, and what a variable brings in is sent as it stands, never
// examined again, so values that name each other cannot multiply. The text
// stops at `max_chars` characters (whole characters; tags after that point
// still count).
ExpandedMacro expand_macro_text(std::string_view text, const MacroValues& v, std::size_t max_chars = TX_TEXT_MAX);

} // namespace zeb
