#pragma once
// The received text: its lines, the word being received, the call signs and
// serial numbers heard, the search and the pointer's word, and the day's
// file of received lines. It takes the receiver's characters as their sink.
#include "app/model/receiver.h"
#include "app/model/text_lines.h"
#include "platform/ports/platform.h"

#include <string>
#include <string_view>
#include <vector>

namespace zeb {

struct QsoEntry;
struct Settings;

struct ReceiveText final : CharSink {
    // What the text reads or fills in of its owner; any may be left unset.
    struct Context {
        const Settings* settings = nullptr; // time stamps, the day's file, contest rules, own call
        Clock* clock = nullptr;             // UTC of the stamps and the day's file name
        QsoEntry* qso = nullptr;            // filled from heard words in contest mode
        const std::string* last_logged_call = nullptr; // not proposed again right after logging
        const bool* transmitting = nullptr; // no proposals from the own transmission
        bool files = false;                 // the day's file may be written
    };

    void on_char(char32_t c) override;
    void on_reception_start() override;

    // An information line of its own.
    void info(std::string_view text);
    // The word just received is complete: heard calls and numbers, proposals.
    void end_word();
    // Appends the last line to the day's file "ricevuto-YYYYMMDD.txt".
    void autosave_line();
    void clear() { lines.assign(1, Line{}); }

    Context context;
    std::vector<Line> lines = std::vector<Line>(1);
    std::string word;
    std::vector<std::string> calls;   // heard call signs, newest last (at most 10)
    std::vector<std::string> numbers; // heard serials in contest mode, newest last (at most 8)
    std::string ctx_word;             // the word under the pointer when the menu opened
    std::string search;
};

} // namespace zeb
