#pragma once
// UTF-8 <-> UTF-16 and the system's error texts, for the Win32 backends.
#include <filesystem>
#include <string>
#include <string_view>

namespace zeb::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);
// FormatMessageW's text for a GetLastError value, in UTF-8.
std::string error_text(unsigned long code);
// The errno value closest to a GetLastError value.
int errno_of(unsigned long code);

} // namespace zeb::win32
