#pragma once
// Small file helpers shared by the WAV reader and writer.
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace zeb::wav_detail {

std::FILE* open_file(const std::filesystem::path& path, bool write);
// 64-bit offsets: a recording passes 2 GB after some 27 hours.
bool seek_to(std::FILE* f, std::uint64_t offset);
bool truncate_to(std::FILE* f, std::uint64_t size);

} // namespace zeb::wav_detail
