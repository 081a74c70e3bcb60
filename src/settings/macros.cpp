/*
 * Supplies the built-in macro lists and turns a macro text into what is to be sent.
 * expand_variables fills in the station and contact values, and take_control_tags reports and
 * strips the tags; both work through replace_all. Expansion leaves the tags of the macro in place,
 * so they can be taken afterwards, but a tag inside a variable's value then counts as well.
 */
#include "settings/macros.h"

#include "settings/settings.h"

#include <string_view>

namespace zeb {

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

// "TU+Log" is the one default that carries <LOG>; none in the list above does.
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

void replace_all(std::string& text, std::string_view from, std::string_view to) {
    // An empty pattern would match at the same position for ever.
    if (from.empty()) return;
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
        out.append(text, pos, hit - pos);
        out.append(to);
    }
    // A hit moves pos past at least one character, so zero means there was none and the text stays
    // untouched.
    if (pos == 0) return;
    out.append(text, pos);
    text = std::move(out);
}

// The order matters: a my_name of "<NR>" still becomes the number, while an nr of "<MYNAME>" stays
// as it is.
std::string expand_variables(std::string text, const MacroValues& v) {
    replace_all(text, "<MYCALL>", v.my_call);
    replace_all(text, "<MYNAME>", v.my_name);
    replace_all(text, "<MYQTH>", v.my_qth);
    replace_all(text, "<CALL>", v.call.empty() ? std::string_view("QRZ") : std::string_view(v.call));
    replace_all(text, "<NAME>", v.name);
    replace_all(text, "<RST>", v.rst);
    replace_all(text, "<RNR>", v.rnr);
    replace_all(text, "<NR>", v.nr);
    replace_all(text, "<SERIAL>", v.nr);
    replace_all(text, "<CONTEST>", v.contest);
    replace_all(text, "<UTC>", v.utc);
    replace_all(text, "<DATE>", v.date);
    return text;
}

ControlTags take_control_tags(std::string& text) {
    ControlTags tags;
    // The flags have to be read before the tags are deleted. Line breaks beside a tag remain, so
    // "<TX>\nCQ" becomes "\nCQ".
    tags.tx = text.find("<TX>") != std::string::npos;
    tags.rx = text.find("<RX>") != std::string::npos;
    tags.log = text.find("<LOG>") != std::string::npos;
    replace_all(text, "<TX>", "");
    replace_all(text, "<RX>", "");
    replace_all(text, "<LOG>", "");
    return tags;
}

} // namespace zeb
