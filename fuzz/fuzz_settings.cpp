// settings.json reader: any input is either rejected or read into a record
// that is written so that it reads back the same, in both layouts.
#include "settings/settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto s = zeb::settings_from_json(text);
    if (!s) return 0;
    const std::string once = zeb::settings_to_json(*s);
    const auto again = zeb::settings_from_json(once);
    if (!again || zeb::settings_to_json(*again) != once) std::abort();
    const auto compact = zeb::settings_from_json(zeb::settings_to_compact_json(*s));
    if (!compact || zeb::settings_to_json(*compact) != once) std::abort();
    return 0;
}
