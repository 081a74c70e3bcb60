#include "contest/call_parts.h"

#include <array>
#include <vector>

namespace zeb {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Suffixes that leave the call where its own prefix puts it.
bool keeps_country(std::string_view part) {
    static constexpr std::array<std::string_view, 6> same{"P", "M", "QRP", "QRPP", "A", "LGT"};
    if (part.size() == 1 && is_digit(part[0])) return true; // a call area
    for (std::string_view s : same) {
        if (part == s) return true;
    }
    return false;
}

bool in(char c, char lo, char hi) { return c >= lo && c <= hi; }

} // namespace

std::string plain_call(std::string_view call) {
    std::string out;
    for (char c : call) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (in(c, 'A', 'Z') || is_digit(c) || c == '/') out += c;
    }
    while (!out.empty() && out.front() == '/') out.erase(out.begin());
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

CallParts split_call(std::string_view call) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start <= call.size();) {
        std::size_t slash = call.find('/', start);
        if (slash == std::string_view::npos) slash = call.size();
        if (slash > start) parts.push_back(call.substr(start, slash - start));
        start = slash + 1;
    }
    CallParts out;
    if (parts.empty()) return out;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (parts[i] == "MM" || parts[i] == "AM") {
            out.maritime = true;
            return out;
        }
    }
    while (parts.size() > 1 && keeps_country(parts.back())) parts.pop_back();
    if (parts.size() == 1) {
        out.location = parts[0];
        out.own_country = true;
        return out;
    }
    // A prefix written before or after the call: the shorter part (the first of two as long).
    out.location = parts[0];
    for (std::string_view p : parts) {
        if (p.size() < out.location.size()) out.location = p;
    }
    return out;
}

bool is_us_call(std::string_view call) {
    const std::string n = plain_call(call);
    const std::string_view l = split_call(n).location;
    if (l.empty()) return false;
    return l[0] == 'K' || l[0] == 'N' || l[0] == 'W' || (l[0] == 'A' && l.size() > 1 && in(l[1], 'A', 'L'));
}

CallRegion call_region(std::string_view call) {
    const std::string n = plain_call(call);
    const CallParts p = split_call(n);
    const std::string_view l = p.location;
    if (l.size() < 2) return CallRegion::Unknown;
    if (is_us_call(n)) return CallRegion::UsCanada;
    const char a = l[0], b = l[1];
    const bool canada = (a == 'V' && (in(b, 'A', 'G') || b == 'O' || b == 'X' || b == 'Y')) ||
                        (a == 'C' && (in(b, 'F', 'K') || b == 'Y' || b == 'Z')) || (a == 'X' && in(b, 'J', 'O'));
    if (canada) return CallRegion::UsCanada;
    if (a == 'I') return CallRegion::Italy;
    return CallRegion::Other;
}

} // namespace zeb
