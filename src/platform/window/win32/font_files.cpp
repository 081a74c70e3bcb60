// Where the font files are on Windows: the fonts registry key, and the
// program's own fonts beside it.
#include "platform/window/fonts.h"
#include "platform/window/win32/font_choice.h"

#include "platform/win32/wide.h"

#include <system_error>

#include <windows.h>

namespace zeb::ui {

namespace {

namespace fs = std::filesystem;

constexpr const wchar_t* FONTS_KEY = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

// The key's string values, in the registry's order.
void read_fonts_key(HKEY root, std::vector<RegisteredFont>& out) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, FONTS_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    std::wstring name(16384, L'\0'); // the longest value name the registry allows
    std::wstring data;
    for (DWORD i = 0;; ++i) {
        DWORD name_len = static_cast<DWORD>(name.size());
        DWORD type = 0, bytes = 0;
        LSTATUS r = RegEnumValueW(key, i, name.data(), &name_len, nullptr, &type, nullptr, &bytes);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) continue;
        data.assign(bytes / sizeof(wchar_t) + 1, L'\0');
        name_len = static_cast<DWORD>(name.size());
        bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        r = RegEnumValueW(key, i, name.data(), &name_len, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                          &bytes);
        if (r != ERROR_SUCCESS) continue;
        // The data need not end in a NUL; the buffer has one spare.
        data.resize(wcsnlen(data.c_str(), bytes / sizeof(wchar_t)));
        out.push_back({win32::narrow(std::wstring_view(name.data(), name_len)), win32::narrow(data)});
    }
    RegCloseKey(key);
}

fs::path windows_fonts_folder() {
    wchar_t buf[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    return fs::path(std::wstring(buf, n)) / L"Fonts";
}

fs::path program_folder() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return {};
        if (n < buf.size()) return fs::path(std::wstring(buf.data(), n)).parent_path();
        buf.resize(buf.size() * 2); // truncated: a longer path
    }
}

} // namespace

FontFiles find_font_files() {
    std::vector<RegisteredFont> fonts;
    read_fonts_key(HKEY_LOCAL_MACHINE, fonts);
    read_fonts_key(HKEY_CURRENT_USER, fonts); // fonts installed for this user only
    const fs::path program = program_folder();
    const FontPlaces places{windows_fonts_folder(), program.empty() ? fs::path() : program / L"fonts"};
    return choose_font_files(fonts, places, [](const fs::path& p) {
        std::error_code ec;
        return fs::is_regular_file(p, ec);
    });
}

} // namespace zeb::ui
