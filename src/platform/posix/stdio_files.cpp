#include "platform/ports/stdio_files.h"

#include <sys/types.h>
#include <unistd.h>

namespace zeb::platform {

std::FILE* open_file(const std::filesystem::path& path, bool write) {
    return std::fopen(path.c_str(), write ? "wb" : "rb");
}

std::FILE* open_for_append(const std::filesystem::path& path) { return std::fopen(path.c_str(), "ab"); }

bool seek_to(std::FILE* f, std::uint64_t offset) {
    return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
}

bool truncate_to(std::FILE* f, std::uint64_t size) {
    return ftruncate(fileno(f), static_cast<off_t>(size)) == 0;
}

} // namespace zeb::platform
