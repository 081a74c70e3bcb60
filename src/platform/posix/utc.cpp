/*
 * Formats a time point as UTC text, or returns an empty string when the time cannot be converted.
 */
#include "platform/ports/platform.h"

#include <ctime>

namespace zeb {

std::string format_utc(std::chrono::system_clock::time_point t, const char* fmt) {
    const std::time_t secs = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    if (::gmtime_r(&secs, &tm) == nullptr) return {};
    char buf[256];
    // A result that does not fit the 256 bytes gives 0, hence an empty string.
    const std::size_t n = std::strftime(buf, sizeof buf, fmt, &tm);
    return std::string(buf, n);
}

} // namespace zeb
