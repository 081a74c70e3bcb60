/*
 * Supplies the built-in macro texts and expands a macro into the text to send. expand_macro_text
 * moves from one "<" to the next, looks each up in NAMES through name_at, and passes plain text
 * and values to BoundedText, which counts characters and enforces the limit. Control tags add no
 * text and only set flags in the result.
 */
#include "settings/macros.h"

#include "settings/settings.h"
#include "util/utf8.h"

#include <string_view>

namespace zeb {

// The last entry has neither <TX> nor <RX>, so expanding it sets no control tag.
std::vector<Macro> default_macros() {
    return {
        {"CQ", "<TX>\nCQ CQ CQ DE <MYCALL> <MYCALL> <MYCALL>\n"
               "CQ CQ CQ DE <MYCALL> <MYCALL> <MYCALL> PSE K\n<RX>"},
        {"Rispondi", "<TX>\n<CALL> <CALL> DE <MYCALL> <MYCALL> <MYCALL> K\n<RX>"},
        {"Rapporto", "<TX>\n<CALL> DE <MYCALL>\nTNX FER CALL. UR RST <RST> <RST>\n"
                     "NAME <MYNAME> <MYNAME> QTH <MYQTH> <MYQTH>\nHW? <CALL> DE <MYCALL> K\n<RX>"},
        {"Contest", "<TX>\n<CALL> TU 599 599 <MYCALL>\n<RX>"},
        {"73", "<TX>\n<CALL> DE <MYCALL> TNX FER QSO ES 73. <CALL> DE <MYCALL> SK\n<RX>"},
        {"QRZ?", "<TX>\nQRZ? DE <MYCALL> K\n<RX>"},
        {"RYRY", "<TX>\nRYRYRYRYRYRYRYRYRYRYRYRYRYRYRYRY\n"
                 "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789\n<RX>"},
        {"Mio QTH", "<MYCALL> NAME <MYNAME> QTH <MYQTH> "},
    };
}

// "TU+Log" is the one entry here that also sets the log tag, placed after <RX>.
std::vector<Macro> default_contest_macros() {
    return {
        {"CQ", "<TX>\nCQ TEST <MYCALL> <MYCALL> CQ\n<RX>"},
        {"Scambio", "<TX>\n<CALL> 599 <NR> <NR> <CALL>\n<RX>"},
        {"TU+Log", "<TX>\nTU <MYCALL> TEST\n<RX><LOG>"},
        {"Mio call", "<TX>\n<MYCALL> <MYCALL>\n<RX>"},
        {"S&P TU", "<TX>\nTU 599 <NR> <NR> <MYCALL>\n<RX>"},
        {"AGN", "<TX>\nAGN AGN\n<RX>"},
        {"NR?", "<TX>\nNR? NR?\n<RX>"},
        {"CALL?", "<TX>\nCALL? CALL?\n<RX>"},
    };
}

namespace {

// Exactly one of `value` and `tag` is set in each entry of NAMES; expand_macro_text relies on this
// when it tests `tag` and otherwise follows `value`.
struct Name {
    std::string_view token;
    const std::string MacroValues::*value; // null for a control tag
    bool ControlTags::*tag;
};

// The thirteen variables, then the three tags. Every token ends in ">" and
// none is the start of another, so the first that matches is the one.
constexpr Name NAMES[] = {
    {"<MYCALL>", &MacroValues::my_call, nullptr}, {"<MYNAME>", &MacroValues::my_name, nullptr},
    {"<MYQTH>", &MacroValues::my_qth, nullptr},   {"<CALL>", &MacroValues::call, nullptr},
    {"<NAME>", &MacroValues::name, nullptr},      {"<RST>", &MacroValues::rst, nullptr},
    {"<RNR>", &MacroValues::rnr, nullptr},        {"<NR>", &MacroValues::nr, nullptr},
    {"<SERIAL>", &MacroValues::nr, nullptr},      {"<CONTEST>", &MacroValues::contest, nullptr},
    {"<UTC>", &MacroValues::utc, nullptr},        {"<DATE>", &MacroValues::date, nullptr},
    {"<XCH>", &MacroValues::xch, nullptr},
    {"<TX>", nullptr, &ControlTags::tx},          {"<RX>", nullptr, &ControlTags::rx},
    {"<LOG>", nullptr, &ControlTags::log},
};

// The match is case-sensitive. Near the end of the text substr returns a shorter piece, so an
// unfinished "<MYC" matches nothing.
const Name* name_at(std::string_view text, std::size_t pos) {
    for (const Name& n : NAMES)
        if (text.substr(pos, n.token.size()) == n.token) return &n;
    return nullptr;
}

// Appends `piece` while the output holds fewer than `max` characters.
struct BoundedText {
    ExpandedMacro& out;
    std::size_t max;
    std::size_t chars = 0;

    void append(std::string_view piece) {
        for (std::size_t pos = 0; pos < piece.size();) {
            // Tested before each character, so `cut` is set only when something is really left
            // out: with a limit of 3, "ABC" fits uncut, while "ABCD" gives "ABC" and sets it.
            if (chars == max) {
                out.cut = true;
                return;
            }
            const std::size_t len = utf8_step(piece, pos).length;
            // A character's bytes are copied together, so the limit cannot split a multi-byte
            // character.
            out.text.append(piece.substr(pos, len));
            pos += len;
            ++chars;
        }
    }
};

} // namespace

ExpandedMacro expand_macro_text(std::string_view text, const MacroValues& v, std::size_t max_chars) {
    ExpandedMacro out;
    BoundedText sink{out, max_chars};
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find('<', pos);
        // With no further "<", `open` is npos and the oversized length makes substr take the rest
        // of the text.
        sink.append(text.substr(pos, open - pos));
        if (open == std::string_view::npos) break;
        const Name* n = name_at(text, open);
        if (!n) {
            // An unknown name is ordinary text. Only the "<" is consumed, so in "<<CALL>" the
            // first is sent as it stands and the variable after it is still found.
            sink.append("<");
            pos = open + 1;
            continue;
        }
        // The loop goes on after the limit is reached, so a closing <RX> still sets its flag when
        // the text before it was cut.
        if (n->tag) out.tags.*(n->tag) = true;
        else if (n->value == &MacroValues::call && v.call.empty()) sink.append("QRZ");
        else sink.append(v.*(n->value));
        // Advances by the token's length in the macro, not by the value's, which keeps inserted
        // text out of the scan.
        pos = open + n->token.size();
    }
    return out;
}

} // namespace zeb
