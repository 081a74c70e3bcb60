#pragma once
// File access for the data folder: whole-file reads, atomic replacement, and
// keeping a file that could not be read from being overwritten.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

namespace zeb {

struct FileRead {
    std::optional<std::string> text; // the whole content, when it could be read
    bool missing = false;            // the file does not exist
    std::string error;               // the system's error text otherwise
};
FileRead read_file(const std::filesystem::path& path);

// The system calls behind replace_file; tests put failing ones in their place.
struct FileOps {
    ssize_t (*write)(int, const void*, size_t);
    int (*fsync)(int);
    int (*rename)(const char*, const char*);
};
const FileOps& system_file_ops();

// Writes `text` to a temporary file in the same folder, syncs it and renames it
// over `path`: the old content stays whole until the new one is on disk.
// Returns an empty text on success, else the system's error text.
std::string replace_file(const std::filesystem::path& path, std::string_view text,
                         const FileOps& ops = system_file_ops());

// replace_file's temporary file is `path` + TEMP_MARK + TEMP_SUFFIX_LENGTH
// characters of TEMP_CHARS, next to `path`.
inline constexpr std::string_view TEMP_MARK = ".tmp-";
inline constexpr std::size_t TEMP_SUFFIX_LENGTH = 6;
inline constexpr std::string_view TEMP_CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Whether `name` is exactly such a temporary name for one of `files`.
inline bool is_save_leftover(std::string_view name, std::initializer_list<std::string_view> files) {
    for (const std::string_view file : files) {
        if (name.size() != file.size() + TEMP_MARK.size() + TEMP_SUFFIX_LENGTH) continue;
        if (name.substr(0, file.size()) != file || name.substr(file.size(), TEMP_MARK.size()) != TEMP_MARK) {
            continue;
        }
        const std::string_view suffix = name.substr(file.size() + TEMP_MARK.size());
        if (suffix.find_first_not_of(TEMP_CHARS) == std::string_view::npos) return true;
    }
    return false;
}

// Removes from `folder` the temporary files that interrupted replace_file
// calls left for `files` (regular files of exactly that name, nothing else,
// not in sub-folders). Only while holding the folder's claim: another copy's
// save in progress would lose its file. Returns how many were removed.
std::size_t remove_save_leftovers(const std::filesystem::path& folder,
                                  std::initializer_list<std::string_view> files);

// Creates or truncates `path` and writes `text` (exports to a chosen file).
std::string write_file(const std::filesystem::path& path, std::string_view text);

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

} // namespace zeb
