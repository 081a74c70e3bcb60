#pragma once
// C stdio files opened by path, with 64-bit offsets: the calls that differ
// between systems (the WAV reader and writer use them).
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace zeb::platform {

std::FILE* open_file(const std::filesystem::path& path, bool write);
// For writing at the end, created when missing (the daily text file).
std::FILE* open_for_append(const std::filesystem::path& path);
// 64-bit offsets: a recording passes 2 GB after some 27 hours.
bool seek_to(std::FILE* f, std::uint64_t offset);
bool truncate_to(std::FILE* f, std::uint64_t size);

} // namespace zeb::platform
