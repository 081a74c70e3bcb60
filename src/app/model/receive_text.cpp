// The received characters as lines and words.
#include "app/model/receive_text.h"

#include "app/model/word_rules.h"
#include "log/qso.h"
#include "platform/ports/platform.h"
#include "platform/ports/stdio_files.h"
#include "settings/settings.h"
#include "util/strings.h"

#include <cstdio>

namespace zeb {

namespace {

// Moves `value` to the newest place of a bounded most-recent list.
void remember(std::vector<std::string>& list, const std::string& value, std::size_t max) {
    // Removed first, so a value already listed moves to the newest end instead of appearing twice;
    // the excess is then cut from the oldest end.
    std::erase(list, value);
    list.push_back(value);
    if (list.size() > max) list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - max));
}

} // namespace

void ReceiveText::follow(const Settings& s, std::chrono::system_clock::time_point now) {
    rules.timestamps = s.timestamps;
    rules.autosave = s.autosave_text;
    rules.contest = s.contest_mode;
    if (rules.my_call != s.my_call) rules.my_call = s.my_call;
    // The time for the reception stamps and for the autosave file's name, which therefore depend
    // on this being called regularly.
    utc = now;
}

void ReceiveText::on_reception_start() {
    end_group();
    if (!rules.timestamps) return;
    std::string stamp = "[";
    stamp += format_utc(utc, "%H:%M");
    stamp += "Z] ";
    // break_line looks at the last line, which need not be the decode's own line while the two are
    // kept apart.
    if (!apart_) break_line();
    push_text(rx_line(), Kind::Info, stamp);
}

void ReceiveText::on_char(char32_t c, float confidence) {
    // Bell and carriage return are ignored; the line feed alone ends a line, so a CR LF pair makes
    // one break.
    if (c == 7 || c == 13) return;
    const bool unsure = confidence < UNSURE_BELOW;
    if (c == 10) {
        // The word has to be closed before the group, or the line's last word would miss it. Both
        // come before the Line entry, so calls found here precede their line in `heard_`.
        end_word();
        end_group();
        if (rules.contest) {
            std::string received;
            // Time stamps and echoed text are left out. The flag sent along tells whether anything
            // was echoed since the last such entry, and is reset by being read.
            for (const Segment& seg : rx_line().segments)
                if (seg.kind == Kind::Rx) received += seg.text;
            heard_.push_back({HeardWord::What::Line, std::move(received), std::exchange(echoed_, false)});
        }
        // Has to run before a new line is opened, since autosave_line writes the current receive
        // line.
        if (rules.autosave && files) autosave_line();
        if (apart_)
            grow(decode_at_);
        else
            new_line(lines);
    } else if (c == U' ') {
        end_word();
        push_text(rx_line(), Kind::Rx, " ");
    } else if (c < 0x80) {
        const char ch = static_cast<char>(c);
        word.push_back(ch);
        word_confidence_.push_back(confidence);
        push_text(rx_line(), Kind::Rx, std::string_view(&ch, 1), unsure);
    } else {
        std::string t;
        append_utf8(t, c);
        word += t;
        // Confidences are kept per byte: each byte of a UTF-8 character gets that character's
        // value, so both lists stay equally long, as end_word checks.
        word_confidence_.resize(word.size(), confidence);
        push_text(rx_line(), Kind::Rx, t, unsure);
    }
}

void ReceiveText::echo(char32_t c) {
    echoed_ = true;
    if (c == U'\n') {
        if (apart_)
            grow(echo_at_);
        else
            new_line(lines);
        return;
    }
    if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';
    std::string utf8;
    append_utf8(utf8, c);
    push_text(apart_ ? lines[echo_at_] : lines.back(), Kind::Tx, utf8);
}

// Going apart sets up two lines, the echo's first and the decode's after it. Coming back only
// drops the flag, and the echo continues on the last line.
void ReceiveText::keep_apart(bool apart) {
    if (apart == apart_) return;
    apart_ = apart;
    if (!apart) return;
    break_line();
    echo_at_ = lines.size() - 1;
    new_line(lines);
    decode_at_ = lines.size() - 1;
}

void ReceiveText::grow(std::size_t& at) {
    const std::size_t before = lines.size();
    new_line(lines);
    if (lines.size() <= before) { // the oldest lines were dropped
        // One line was added, so the drop is the old size plus one less the new size: 1000 before
        // and 1000 after means 1 dropped, and index 998 becomes 997. An index whose own line was
        // dropped falls to 0.
        const std::size_t dropped = before + 1 - lines.size();
        echo_at_ = echo_at_ >= dropped ? echo_at_ - dropped : 0;
        decode_at_ = decode_at_ >= dropped ? decode_at_ - dropped : 0;
    }
    // `at` is one of the two indices shifted above, so it is set last.
    at = lines.size() - 1;
}

void ReceiveText::info(std::string_view text) {
    break_line();
    push_text(lines, Kind::Info, text);
    new_line(lines);
}

void ReceiveText::break_line() {
    if (!lines.empty() && !lines.back().empty()) new_line(lines);
}

void ReceiveText::end_word() {
    // Both are emptied before the check, so a word that trims to nothing leaves no remains for the
    // next one.
    const std::string taken = std::exchange(word, std::string());
    const std::vector<float> confidence = std::exchange(word_confidence_, {});
    if (trim_word(taken).empty()) return;
    // Whole, not trimmed: a copy whose shift back to letters was lost ends
    // in figures. A word set without its characters (as a test does) has no
    // confidences: all count 1.
    HeardCopy copy{taken, confidence.size() == taken.size() ? confidence : std::vector<float>{}};
    offer(repeated_.add(std::move(copy)));
}

void ReceiveText::end_group() { offer(repeated_.end()); }

void ReceiveText::offer(const std::vector<std::string>& heard) {
    const std::string mine = ascii_upper(trim_space(rules.my_call));
    for (const std::string& call : heard) {
        // The own call is skipped whatever its case, so it enters neither the list of calls nor
        // the heard entries.
        if (ascii_upper(call) == mine) continue;
        remember(calls, call, 10);
        heard_.push_back({HeardWord::What::Call, call});
    }
}

void ReceiveText::remember_number(const std::string& value) { remember(numbers, value, 8); }

// Hands the entries over and leaves the list empty, so each is delivered once.
std::vector<HeardWord> ReceiveText::take_heard() { return std::exchange(heard_, {}); }

void ReceiveText::autosave_line() {
    if (!files) return;
    // Any failure (folder, open, write) is dropped: reception goes on.
    try {
        // The name carries the date from `utc`, so a new file begins when that date changes;
        // within a day lines are appended.
        const std::string name = "ricevuto-" + format_utc(utc, "%Y%m%d") + ".txt";
        const std::filesystem::path path = data_dir() / name;
        auto opened = platform::open_for_append(path);
        if (!opened) return;
        std::FILE* f = opened.value();
        std::string text = lines.empty() ? std::string() : rx_line().text();
        text.push_back('\n');
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    } catch (...) {
    }
}

} // namespace zeb
