#include "platform/ports/stdio_files.h"

#include <io.h>

namespace zeb::platform {

std::FILE* open_file(const std::filesystem::path& path, bool write) {
    return _wfopen(path.c_str(), write ? L"wb" : L"rb");
}

std::FILE* open_for_append(const std::filesystem::path& path) { return _wfopen(path.c_str(), L"ab"); }

bool seek_to(std::FILE* f, std::uint64_t offset) {
    return _fseeki64(f, static_cast<__int64>(offset), SEEK_SET) == 0;
}

bool truncate_to(std::FILE* f, std::uint64_t size) {
    return _chsize_s(_fileno(f), static_cast<__int64>(size)) == 0;
}

} // namespace zeb::platform
