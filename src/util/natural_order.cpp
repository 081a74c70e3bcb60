#include "util/natural_order.h"

namespace zeb {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::size_t run_end(std::string_view s, std::size_t i) {
    while (i < s.size() && is_digit(s[i]))
        ++i;
    return i;
}

// -1, 0 or 1 for the digit runs a[i, ei) and b[j, ej) by value: without
// leading zeros the longer run is the larger, equal lengths compare digit
// by digit.
int compare_runs(std::string_view a, std::size_t i, std::size_t ei, std::string_view b, std::size_t j,
                 std::size_t ej) {
    while (i + 1 < ei && a[i] == '0')
        ++i;
    while (j + 1 < ej && b[j] == '0')
        ++j;
    if (ei - i != ej - j)
        return ei - i < ej - j ? -1 : 1;
    const int c = a.substr(i, ei - i).compare(b.substr(j, ej - j));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int natural_compare(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (is_digit(a[i]) && is_digit(b[j])) {
            const std::size_t ei = run_end(a, i), ej = run_end(b, j);
            if (const int c = compare_runs(a, i, ei, b, j, ej))
                return c;
            i = ei, j = ej;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i, ++j;
    }
    const std::size_t ra = a.size() - i, rb = b.size() - j;
    return ra == rb ? 0 : (ra < rb ? -1 : 1);
}

} // namespace

bool natural_less(std::string_view a, std::string_view b) {
    if (const int c = natural_compare(a, b))
        return c < 0;
    return a < b;
}

} // namespace zeb
