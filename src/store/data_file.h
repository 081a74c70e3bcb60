#pragma once
// Reading a data file, and keeping one that could not be read from being
// overwritten; the system calls themselves are in platform/ports/files.h.
#include "platform/ports/files.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace zeb {

// The most settings.json or log.json may hold: a larger file (or a link to
// an endless one) counts as unreadable. 512 MiB is some two million QSOs.
inline constexpr std::size_t DATA_FILE_MAX = std::size_t{512} << 20;

// A data file that existed but could not be read or parsed is remembered, and
// renamed aside ("log.json.illeggibile-20261218-0915", UTC) before the first
// write that would replace it.
void note_unreadable(const std::filesystem::path& path);
bool is_noted_unreadable(const std::filesystem::path& path);
std::filesystem::path aside_path(const std::filesystem::path& path,
                                 std::chrono::system_clock::time_point utc);

// The content of a data file as `parse` (text -> optional<T>) gives it, or
// nullopt: when the file is missing, or when it cannot be read or parsed,
// then noted unreadable. A file over DATA_FILE_MAX or too big to hold in
// memory is unreadable, not the end of the program.
template <class T, class Parse>
std::optional<T> load_data_file(const std::filesystem::path& path, Parse parse) {
    const FileRead r = read_file(path, DATA_FILE_MAX);
    if (!r.text) {
        if (!r.missing) note_unreadable(path);
        return std::nullopt;
    }
    std::optional<T> value;
    try {
        value = parse(*r.text);
    } catch (const std::bad_alloc&) {
        value.reset();
    }
    if (!value) note_unreadable(path);
    return value;
}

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
