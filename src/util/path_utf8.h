#pragma once
// Paths as UTF-8 text on every system: on Windows a path's native form is
// UTF-16 and its narrow form the ANSI code page, so neither path.c_str() nor
// path.string() may reach a file call or a file.
#include <filesystem>
#include <string>
#include <string_view>

namespace zeb {

inline std::string path_utf8(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

inline std::filesystem::path utf8_path(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

} // namespace zeb
