#pragma once
// C stdio files opened by path, with 64-bit offsets: the calls that differ
// between systems (the WAV reader and writer use them).
#include "util/result.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace zeb::platform {

// For writing, created or emptied (recordings, saved text). Only a regular
// file (or a link to one) is opened, without waiting on anything else, and
// emptied only once it is known to be one; otherwise the system's text or
// NOT_REGULAR_TEXT (platform/ports/files.h).
Result<std::FILE*> open_for_writing(const std::filesystem::path& path);
// For writing at the end, created when missing (the daily text file); the
// same refusal.
Result<std::FILE*> open_for_append(const std::filesystem::path& path);
// 64-bit offsets: a recording passes 2 GB after some 27 hours.
bool seek_to(std::FILE* f, std::uint64_t offset);
bool truncate_to(std::FILE* f, std::uint64_t size);

} // namespace zeb::platform
