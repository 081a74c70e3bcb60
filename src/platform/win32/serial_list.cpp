// The serial ports Windows has, as its drivers list them in the registry
// (HARDWARE\DEVICEMAP\SERIALCOMM: value names are devices, data the COM
// names), so that a USB adapter's COM27 is offered too. No port is opened:
// probing one would raise RTS and DTR, and that can key a radio. Where the
// key cannot be read, COM1-COM20.
#include "platform/ports/serial.h"
#include "platform/win32/wide.h"

#include <windows.h>

#include <charconv>
#include <optional>

namespace zeb {

namespace {

std::vector<std::string> first_twenty() {
    std::vector<std::string> names;
    for (int n = 1; n <= 20; ++n) {
        char digits[4];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        names.push_back("COM" + std::string(digits, end));
    }
    return names;
}

// The text values of the key, nothing when it cannot be read.
std::optional<std::vector<std::string>> serialcomm() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return std::nullopt;
    std::vector<std::string> ports;
    bool whole = true;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256], data[256];
        DWORD name_len = 256, data_bytes = sizeof data, type = 0;
        const LONG r =
            RegEnumValueW(key, i, name, &name_len, nullptr, &type, reinterpret_cast<BYTE*>(data), &data_bytes);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r == ERROR_MORE_DATA) continue; // longer than any port name
        if (r != ERROR_SUCCESS) {
            whole = false;
            break;
        }
        if (type != REG_SZ) continue;
        std::wstring_view port(data, data_bytes / sizeof(wchar_t));
        while (!port.empty() && port.back() == L'\0') port.remove_suffix(1);
        ports.push_back(trimmed_port_name(win32::narrow(port)));
    }
    RegCloseKey(key);
    if (!whole) return std::nullopt;
    return ports;
}

} // namespace

std::vector<std::string> list_ports() {
    if (auto ports = serialcomm()) return sorted_port_names(std::move(*ports));
    return first_twenty();
}

} // namespace zeb
