// The received characters as lines and words.
#include "app/model/receive_text.h"

#include "app/model/word_rules.h"
#include "platform/ports/stdio_files.h"
#include "log/calls.h"
#include "log/qso.h"
#include "settings/settings.h"
#include "util/strings.h"

#include <cstdio>

namespace zeb {

namespace {

// Moves `value` to the newest place of a bounded most-recent list.
void remember(std::vector<std::string>& list, const std::string& value, std::size_t max) {
    std::erase(list, value);
    list.push_back(value);
    if (list.size() > max) list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - max));
}

} // namespace

void ReceiveText::on_reception_start() {
    if (!context.settings || !context.settings->timestamps || !context.clock) return;
    std::string stamp = "[";
    stamp += format_utc(context.clock->utc_now(), "%H:%M");
    stamp += "Z] ";
    if (!lines.empty() && !lines.back().empty()) new_line(lines);
    push_text(lines, Kind::Info, stamp);
}

void ReceiveText::on_char(char32_t c) {
    if (c == 7 || c == 13) return;
    if (c == 10) {
        end_word();
        if (context.settings && context.settings->autosave_text && context.files) autosave_line();
        new_line(lines);
    } else if (c == U' ') {
        end_word();
        push_text(lines, Kind::Rx, " ");
    } else if (c < 0x80) {
        const char ch = static_cast<char>(c);
        word.push_back(ch);
        push_text(lines, Kind::Rx, std::string_view(&ch, 1));
    } else {
        std::string t;
        append_utf8(t, c);
        word += t;
        push_text(lines, Kind::Rx, t);
    }
}

void ReceiveText::info(std::string_view text) {
    if (!lines.empty() && !lines.back().empty()) new_line(lines);
    push_text(lines, Kind::Info, text);
    new_line(lines);
}

void ReceiveText::end_word() {
    const std::string taken = std::exchange(word, std::string());
    const std::string w(trim_word(taken));
    static const Settings none; // defaults: no contest, no own call
    const Settings& settings = context.settings ? *context.settings : none;
    const bool transmitting = context.transmitting && *context.transmitting;
    QsoEntry* qso = settings.contest_mode && settings.contest_autofill && !transmitting ? context.qso : nullptr;

    if (is_callsign(w) && ascii_upper(w) != ascii_upper(trim_space(settings.my_call))) {
        const bool just_logged = context.last_logged_call && w == *context.last_logged_call;
        if (qso && trim_space(qso->call).empty() && !just_logged) qso->call = w;
        remember(calls, w, 10);
        return;
    }
    if (!settings.contest_mode) return;

    std::size_t start = 0;
    while (true) {
        const std::size_t dash = w.find('-', start);
        const std::string_view piece =
            std::string_view(w).substr(start, dash == std::string::npos ? std::string::npos : dash - start);
        if (auto s = as_serial(piece)) {
            if (qso && !trim_space(qso->call).empty() && trim_space(qso->srx).empty()) qso->srx = *s;
            remember(numbers, *s, 8);
        }
        if (dash == std::string::npos) break;
        start = dash + 1;
    }
}

void ReceiveText::autosave_line() {
    if (!context.files || !context.clock) return;
    // Any failure (folder, open, write) is dropped: reception goes on.
    try {
        const std::string name = "ricevuto-" + format_utc(context.clock->utc_now(), "%Y%m%d") + ".txt";
        const std::filesystem::path path = data_dir() / name;
        std::FILE* f = platform::open_for_append(path);
        if (!f) return;
        std::string text = lines.empty() ? std::string() : lines.back().text();
        text.push_back('\n');
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    } catch (...) {
    }
}

} // namespace zeb
