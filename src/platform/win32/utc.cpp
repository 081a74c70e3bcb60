/*
 * Formats a time point as UTC text by a strftime pattern.
 */
#include "platform/ports/platform.h"

#include <ctime>

namespace zeb {

std::string format_utc(std::chrono::system_clock::time_point t, const char* fmt) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    // Microsoft's order: the result first.
    if (gmtime_s(&tm, &secs) != 0) return {};
    char buf[256];
    // A result longer than 255 characters makes n 0, giving an empty string.
    const std::size_t n = std::strftime(buf, sizeof buf, fmt, &tm);
    return std::string(buf, n);
}

} // namespace zeb
