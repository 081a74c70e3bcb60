#include "log/export.h"

#include "log/calls.h"
#include "util/ascii_text.h"
#include "util/strings.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace zeb {

namespace {

std::string without(std::string_view s, char drop) {
    std::string out;
    for (char c : s) {
        if (c != drop) out += c;
    }
    return out;
}

// ADIF's plain fields hold printable ASCII on one line: the log's own text
// stays as typed, the file gets it transliterated.
void field(std::string& out, std::string_view tag, std::string_view text) {
    if (text.empty()) return;
    const std::string value = ascii_fold(text);
    out += '<';
    out += tag;
    out += ':';
    out += std::to_string(value.size()); // bytes, not characters
    out += '>';
    out += value;
    out += ' ';
}

// "+"? digits that fit 32 bits, as plain decimal; otherwise nothing.
std::optional<std::string> as_number(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
        if (n > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return std::to_string(n);
}

bool all_digits(std::string_view s) {
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

int number(std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
}

// "%Y-%m-%d" as eight digits, when it names a day ADIF takes (from 1930);
// a date edited by hand into something else is left out.
std::string adif_date(std::string_view date) {
    const std::string d = without(date, '-');
    if (d.size() != 8 || !all_digits(d)) return {};
    const int y = number(d.substr(0, 4)), m = number(d.substr(4, 2)), day = number(d.substr(6, 2));
    constexpr int DAYS[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1930 || m < 1 || m > 12 || day < 1 || day > DAYS[m - 1]) return {};
    if (m == 2 && day == 29 && !(y % 4 == 0 && (y % 100 != 0 || y % 400 == 0))) return {};
    return d;
}

// "%H:%M" as four digits (or six with seconds), when it is a time of day.
std::string adif_time(std::string_view time) {
    const std::string t = without(time, ':');
    if ((t.size() != 4 && t.size() != 6) || !all_digits(t)) return {};
    if (number(t.substr(0, 2)) > 23 || number(t.substr(2, 2)) > 59) return {};
    if (t.size() == 6 && number(t.substr(4, 2)) > 59) return {};
    return t;
}

std::string mhz(double khz) {
    char buf[512];
    const auto r = std::to_chars(buf, buf + sizeof buf, khz / 1000.0, std::chars_format::fixed, 4);
    if (r.ec != std::errc()) return "0.0000";
    return std::string(buf, r.ptr);
}

std::string pad_left(std::string_view s, std::size_t width) {
    const std::size_t n = utf8_length(s);
    return n >= width ? std::string(s) : std::string(width - n, ' ') + std::string(s);
}

std::string pad_right(std::string_view s, std::size_t width) {
    const std::size_t n = utf8_length(s);
    return n >= width ? std::string(s) : std::string(s) + std::string(width - n, ' ');
}

std::uint64_t whole_khz(double khz) {
    const double r = std::round(khz); // halves away from zero
    if (!(r > 0)) return 0;           // negative and NaN
    if (r >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(r);
}

// Each line of a value of several lines under its own tag; blank lines left out.
void header_line(std::string& out, const CabrilloTag& t) {
    std::string_view rest = t.value;
    while (!rest.empty()) {
        const std::size_t nl = t.many_lines ? rest.find('\n') : std::string_view::npos;
        const std::string_view line = trim_space(rest.substr(0, nl));
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        if (!line.empty()) out += std::string(t.tag) + ": " + one_line(line) + "\n";
    }
}

} // namespace

std::string adif(const std::vector<QsoEntry>& log, const AdifExtras& extras) {
    std::string out = "Registro esportato da ZEB-TTY\n<ADIF_VER:5>3.1.4 <PROGRAMID:7>ZEB-TTY <EOH>\n";
    for (const QsoEntry& q : log) {
        field(out, "CALL", q.call);
        field(out, "QSO_DATE", adif_date(q.date));
        field(out, "TIME_ON", adif_time(q.time));
        field(out, "MODE", "RTTY");
        field(out, "FREQ", mhz(q.freq_khz));
        field(out, "BAND", band_name(q.freq_khz));
        field(out, "RST_SENT", q.rst_sent);
        field(out, "RST_RCVD", q.rst_rcvd);
        field(out, "NAME", q.name);
        field(out, "QTH", q.qth);
        field(out, "COMMENT", q.notes);
        field(out, "STX_STRING", q.stx);
        field(out, "SRX_STRING", q.srx);
        field(out, "STX", as_number(q.stx).value_or(""));
        field(out, "SRX", as_number(q.srx).value_or(""));
        field(out, "CONTEST_ID", q.contest);
        if (extras) {
            const AdifExtra x = extras(q);
            field(out, "CQZ", x.cqz);
            field(out, "STATE", x.state);
        }
        out += "<EOR>\n";
    }
    return out;
}

// Every field on the one line it belongs to: a line break in a name cannot
// start a line of its own.
std::string cabrillo(const std::vector<QsoEntry>& log, std::string_view contest_key,
                     std::string_view my_call_text, std::span<const CabrilloTag> header) {
    const std::string my_call = one_line(my_call_text);
    std::string out = "START-OF-LOG: 3.0\nCONTEST: ";
    out += one_line(contest_key);
    out += "\nCALLSIGN: ";
    out += my_call;
    out += "\nCATEGORY-MODE: RTTY\nCREATED-BY: ZEB-TTY 0.1.0\n";
    for (const CabrilloTag& t : header) header_line(out, t);
    for (const QsoEntry& q : log) {
        if (q.contest != contest_key) continue;
        out += "QSO: ";
        out += pad_left(std::to_string(whole_khz(q.freq_khz)), 5);
        out += " RY ";
        out += one_line(q.date);
        out += ' ';
        out += one_line(without(q.time, ':'));
        out += ' ';
        out += pad_right(my_call, 13);
        out += ' ';
        out += pad_left(one_line(q.rst_sent), 3);
        out += ' ';
        out += pad_left(one_line(q.stx), 6);
        out += ' ';
        out += pad_right(one_line(q.call), 13);
        out += ' ';
        out += pad_left(one_line(q.rst_rcvd), 3);
        out += ' ';
        out += pad_left(one_line(q.srx), 6);
        out += '\n';
    }
    out += "END-OF-LOG:\n";
    return out;
}

std::string cabrillo_file_name(std::string_view contest_key, std::string_view my_call) {
    std::string name(contest_key);
    for (char& c : name) {
        if (c == ' ') c = '_';
    }
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on
    // the temporary of "-" + call.
    name += '-';
    name += my_call;
    name += ".log";
    for (char& c : name) {
        if (c == '/' || c == '\\') c = '-';
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
    }
    return name;
}

} // namespace zeb
