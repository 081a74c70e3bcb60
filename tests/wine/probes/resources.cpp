// Windows side of resources_test.cpp: reads back, with Windows' own calls,
// what Explorer shows of each program given: the version information (the
// fixed version and the Italian strings), the sizes of its first icon, and
// what its application manifest declares. One "key=value" line each.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The length of -1 makes both calls count the terminator: "COM" gives n = 4 and a string of 3, the
// last byte landing on the string's own terminator. A failed conversion gives 0 and so an empty
// string.
std::string narrow(const wchar_t* w) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? static_cast<std::size_t>(n - 1) : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, w, -1, s.data(), n, nullptr, nullptr);
    return s;
}

void put(const char* key, const std::string& value) { std::printf("%s=%s\n", key, value.c_str()); }

// The strings of the first translation the block lists.
void version_info(const wchar_t* file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
    std::vector<unsigned char> block(size);
    // A file without version information prints no version lines, but the caller still goes on to
    // its icon and manifest.
    if (size == 0 || !GetFileVersionInfoW(file, 0, size, block.data())) return;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    // The pointers VerQueryValueW hands back point into block, so they are good only while it
    // lives.
    if (VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &len) && fixed) {
        char v[64];
        std::snprintf(v, sizeof v, "%lu.%lu.%lu.%lu", fixed->dwFileVersionMS >> 16, fixed->dwFileVersionMS & 0xffff,
                      fixed->dwFileVersionLS >> 16, fixed->dwFileVersionLS & 0xffff);
        put("FixedVersion", v);
    }
    WORD* lang = nullptr;
    // Here len is in bytes: one translation is two WORDs, language then code page, hence at least
    // 4.
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&lang), &len) ||
        len < 4)
        return;
    wchar_t table[16];
    // The pair in hex names the string table: 0x0410 and 0x04b0 give "041004b0".
    swprintf(table, 16, L"%04x%04x", lang[0], lang[1]);
    put("Translation", narrow(table));
    for (const wchar_t* key : {L"ProductName", L"ProductVersion", L"FileVersion", L"CompanyName", L"FileDescription",
                               L"OriginalFilename"}) {
        const std::wstring path = std::wstring(L"\\StringFileInfo\\") + table + L"\\" + key;
        wchar_t* text = nullptr;
        // A string the table lacks prints no line at all, rather than an empty value.
        if (VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &len) && text)
            put(narrow(key).c_str(), narrow(text));
    }
}

// Returning FALSE ends the enumeration at the first name. An integer id is kept as it is, since it
// is no real pointer; a text name is copied because it may not outlast the callback.
BOOL CALLBACK first_name(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
    *reinterpret_cast<LPWSTR*>(found) = IS_INTRESOURCE(name) ? name : _wcsdup(name);
    return FALSE;
}

#pragma pack(push, 2)
// Packed to 2 bytes an entry takes 14, as stored in the resource; natural alignment would pad it
// to 16 and misread every entry after the first.
struct GroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bits;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

void icon_sizes(HMODULE m) {
    LPWSTR name = nullptr;
    EnumResourceNamesW(m, MAKEINTRESOURCEW(14), first_name, reinterpret_cast<LONG_PTR>(&name)); // RT_GROUP_ICON
    HRSRC r = name ? FindResourceW(m, name, MAKEINTRESOURCEW(14)) : nullptr;
    const auto* dir = r ? static_cast<const WORD*>(LockResource(LoadResource(m, r))) : nullptr;
    if (!dir) return;
    // Three WORDs come before the entries, the third being their count.
    const auto* e = reinterpret_cast<const GroupEntry*>(dir + 3);
    std::string sizes;
    // A width of 256 does not fit in a BYTE and is stored as 0: widths 16, 32, 0 print "16 32
    // 256".
    for (WORD i = 0; i < dir[2]; ++i)
        sizes += (sizes.empty() ? "" : " ") + std::to_string(e[i].width ? e[i].width : 256);
    put("IconSizes", sizes);
}

// The text of the first element `tag` in the manifest, or of its attribute
// `attr` when given.
std::string element(const std::string& xml, const std::string& tag, const std::string& attr = {}) {
    const auto at = xml.find("<" + tag);
    if (at == std::string::npos) return {};
    if (!attr.empty()) {
        const auto a = xml.find(attr + "=\"", at);
        if (a == std::string::npos) return {};
        // Skips the name, the equals sign and the opening quote.
        const auto from = a + attr.size() + 2;
        return xml.substr(from, xml.find('"', from) - from);
    }
    const auto from = xml.find('>', at) + 1;
    return xml.substr(from, xml.find('<', from) - from);
}

void manifest(HMODULE m) {
    HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    const char* text = r ? static_cast<const char*>(LockResource(LoadResource(m, r))) : nullptr;
    if (!text) return;
    // The resource need not end in a null, so its length comes from SizeofResource.
    const std::string xml(text, SizeofResource(m, r));
    put("DpiAwareness", element(xml, "dpiAwareness"));
    put("ActiveCodePage", element(xml, "activeCodePage"));
    // The common controls' assembly is the one dependency.
    const auto dep = xml.find("Microsoft.Windows.Common-Controls");
    // Going back to the '<' before the name starts the search at that very element, past the
    // program's own assemblyIdentity if it comes earlier.
    put("CommonControls", dep == std::string::npos ? "" : element(xml.substr(xml.rfind('<', dep)), "assemblyIdentity", "version"));
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    for (int i = 1; i < argc; ++i) {
        // Printed first, because the reader files the lines that follow under it.
        put("File", narrow(argv[i]));
        version_info(argv[i]);
        // Mapped as data: none of the file's code runs, so an installer can be examined too.
        HMODULE m = LoadLibraryExW(argv[i], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        if (!m) continue;
        icon_sizes(m);
        manifest(m);
        FreeLibrary(m);
    }
    return 0;
}
