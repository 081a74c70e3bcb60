#pragma once
// Keeping a data file that could not be read from being overwritten; the
// reads and writes themselves are in platform/ports/files.h.
#include "platform/ports/files.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace zeb {

// A data file that existed but could not be read or parsed is remembered, and
// renamed aside ("log.json.illeggibile-20261218-0915", UTC) before the first
// write that would replace it.
void note_unreadable(const std::filesystem::path& path);
bool is_noted_unreadable(const std::filesystem::path& path);
std::filesystem::path aside_path(const std::filesystem::path& path,
                                 std::chrono::system_clock::time_point utc);

// replace_file, after moving a noted unreadable file aside. If it cannot be
// moved, nothing is written and the error is returned.
std::string replace_data_file(const std::filesystem::path& path, std::string_view text,
                              const FileOps& ops = system_file_ops());

// Removes from `folder` the temporary files that interrupted replace_file
// calls left for `files` (regular files of exactly that name, nothing else,
// not in sub-folders). Only while holding the folder's claim: another copy's
// save in progress would lose its file. Returns how many were removed.
std::size_t remove_save_leftovers(const std::filesystem::path& folder,
                                  std::initializer_list<std::string_view> files);

} // namespace zeb
