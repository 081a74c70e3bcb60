#include "log/export.h"

#include "log/calls.h"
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

void field(std::string& out, std::string_view tag, std::string_view value) {
    if (value.empty()) return;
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

} // namespace

std::string adif(const std::vector<QsoEntry>& log) {
    std::string out = "Registro esportato da ZEB-TTY\n<ADIF_VER:5>3.1.4 <PROGRAMID:7>ZEB-TTY <EOH>\n";
    for (const QsoEntry& q : log) {
        field(out, "CALL", q.call);
        field(out, "QSO_DATE", without(q.date, '-'));
        field(out, "TIME_ON", without(q.time, ':'));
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
        out += "<EOR>\n";
    }
    return out;
}

std::string cabrillo(const std::vector<QsoEntry>& log, std::string_view contest_key,
                     std::string_view my_call) {
    std::string out = "START-OF-LOG: 3.0\nCONTEST: ";
    out += contest_key;
    out += "\nCALLSIGN: ";
    out += my_call;
    out += "\nCATEGORY-MODE: RTTY\nCREATED-BY: ZEB-TTY 0.1.0\n";
    for (const QsoEntry& q : log) {
        if (q.contest != contest_key) continue;
        out += "QSO: ";
        out += pad_left(std::to_string(whole_khz(q.freq_khz)), 5);
        out += " RY ";
        out += q.date;
        out += ' ';
        out += without(q.time, ':');
        out += ' ';
        out += pad_right(my_call, 13);
        out += ' ';
        out += pad_left(q.rst_sent, 3);
        out += ' ';
        out += pad_left(q.stx, 6);
        out += ' ';
        out += pad_right(q.call, 13);
        out += ' ';
        out += pad_left(q.rst_rcvd, 3);
        out += ' ';
        out += pad_left(q.srx, 6);
        out += '\n';
    }
    out += "END-OF-LOG:\n";
    return out;
}

} // namespace zeb
