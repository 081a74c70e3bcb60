#pragma once
// Whole-file reads and writes and the atomic replacement of a file: the
// system calls behind the data folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace zeb {

// Every file the program reads or writes by name must be a regular file (or
// a link to one): anything else is refused with this text, without waiting
// on it (a FIFO with nobody at the other end would hold the program up).
inline constexpr const char* NOT_REGULAR_TEXT = "non è un file regolare";

struct FileRead {
    std::optional<std::string> text; // the whole content, when it could be read
    bool missing = false;            // the file does not exist
    std::string error;               // the system's error text otherwise
};
// At most `max_bytes`: a longer file is an error (EFBIG's text), read no
// further than the bound.
FileRead read_file(const std::filesystem::path& path, std::size_t max_bytes = SIZE_MAX);

// The system calls behind replace_file; tests put failing ones in their place.
// Each returns what the system call does and leaves its error in errno;
// rename takes UTF-8 paths (util/path_utf8.h).
struct FileOps {
    std::ptrdiff_t (*write)(int fd, const void* data, std::size_t size);
    int (*fsync)(int fd);
    int (*rename)(const char* from, const char* to);
};
const FileOps& system_file_ops();

// Writes all of `text` through `ops`, retrying short and interrupted writes:
// 0, or the errno value of the failure (ENOSPC when nothing more goes in).
int write_all(int fd, std::string_view text, const FileOps& ops);

// Reads `fd` to its end into `text` through `read` (the system's read call),
// first reserving `size_hint` bytes (the file's size, 0 when unknown), so that
// a big file is not copied as it grows: 0, or the errno value of the failure.
// A file too big for memory is such a failure (ENOMEM), not the program's end.
// More than `max_bytes` is such a failure too (EFBIG), found before the
// text grows much past the bound.
using ReadCall = std::ptrdiff_t (*)(int fd, void* buf, std::size_t size);
int read_all(int fd, std::string& text, std::size_t size_hint, ReadCall read, std::size_t max_bytes = SIZE_MAX);

// The file a replacement writes: through a symbolic link, the file it points
// to, so that the link stays a link.
std::filesystem::path replacement_target(const std::filesystem::path& link_or_file);

// The system's text for an errno value.
std::string errno_text(int e);

// Writes `text` to a temporary file in the same folder, syncs it and renames it
// over `path`: the old content stays whole until the new one is on disk.
// Through a symbolic link the file it points to is replaced; the old file's
// permissions are kept, a new file has the umask's. Returns an empty text on success, else the system's
// error text.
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

// Creates or truncates `path` and writes `text` (exports to a chosen file);
// something other than a regular file there is refused, untouched.
std::string write_file(const std::filesystem::path& path, std::string_view text);

} // namespace zeb
