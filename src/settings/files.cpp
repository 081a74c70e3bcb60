/*
 * Reads whole files and replaces them so that a failed save leaves the old content in place.
 * replace_data_file is the entry for data files: it looks the path up in a process-wide set,
 * renames a file noted as unreadable aside, then hands over to replace_file, which writes a
 * temporary file, syncs it and renames it over the target. A path has to be noted before the save
 * for its old content to be kept. Functions that return a string return the system's error text,
 * empty on success.
 */
#include "settings/files.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <random>
#include <set>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeb {

namespace fs = std::filesystem;

namespace {

std::string errno_text(int e) { return std::system_category().message(e); }

// Writes all of `text`, retrying short writes.
int write_all(int fd, std::string_view text, const FileOps& ops) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ops.write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A write that takes nothing while bytes remain would repeat forever, so it is reported as
        // a full disk.
        if (n == 0) return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Process-wide on purpose: the paths the loaders found unreadable in this run.
struct Unreadable {
    std::mutex mutex;
    std::set<fs::path> paths;
};
// The set is built on first use, and C++ makes that initialisation thread-safe; access to the
// paths still needs the mutex.
Unreadable& unreadable() {
    static Unreadable u;
    return u;
}

// Creates "<file>.tmp-XXXXXX" in `folder` as mkstemp would, but with mode
// 0666 less the umask, as any new file; mkstemp's is 0600 whatever the umask.
int create_temp(const fs::path& folder, const std::string& file, std::string& name) {
    std::random_device rng;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(TEMP_SUFFIX_LENGTH, '0');
        for (char& c : suffix) c = TEMP_CHARS[rng() % TEMP_CHARS.size()];
        name = (folder / (file + std::string(TEMP_MARK) + suffix)).string();
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL refuses a name already in use, and only that case draws a new suffix. Any other
        // failure returns at once with errno still set, because replace_file turns it into the
        // message.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Makes different spellings of a path compare equal: "data/../log.json" and "log.json" give one
// key. The work is on the text of the path, so the file need not exist and symbolic links are not
// resolved.
fs::path key_of(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    return (ec ? p : abs).lexically_normal();
}

} // namespace

FileRead read_file(const fs::path& path) {
    FileRead r;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        r.missing = errno == ENOENT;
        r.error = errno_text(errno);
        return r;
    }
    std::string text;
    // Room for the whole file at once: a big log is not copied as it grows.
    struct stat st {};
    // The size is only a hint for the reservation. The loop below reads to end of file, so a file
    // that grows meanwhile is still read in full.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        text.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.error = errno_text(errno);
            ::close(fd);
            return r;
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // Set only after the end of file is reached, so a read error never hands back partial text. An
    // empty file gives an empty string, not a missing one.
    r.text = std::move(text);
    return r;
}

const FileOps& system_file_ops() {
    static const FileOps ops{::write, ::fsync, ::rename};
    return ops;
}

std::string replace_file(const fs::path& link_or_file, std::string_view text, const FileOps& ops) {
    // Through a symbolic link, replace the file it points to, not the link.
    fs::path path = link_or_file;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        const fs::path real = fs::weakly_canonical(path, ec);
        if (!ec) path = real;
    }
    // The temporary file must share the target's folder, since a rename cannot cross file systems.
    // A bare file name has no parent, hence ".".
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::string name;
    const int fd = create_temp(folder, path.filename().string(), name);
    if (fd < 0) return errno_text(errno);

    // Keep the old file's permissions; a new file has the umask's.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);

    int err = write_all(fd, text, ops);
    // The sync comes before the rename; otherwise a crash could leave the final name pointing at
    // content not yet on disk. Each step runs only if the earlier ones succeeded, except the
    // close, and the first error is the one kept.
    if (err == 0 && ops.fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ops.rename(name.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(name.c_str());
        return errno_text(err);
    }
    // The rename itself reaches the disk with the folder's entry.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

// Writes in place with no temporary file, so a failure midway leaves the file truncated or partly
// written.
std::string write_file(const fs::path& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno_text(errno);
    int err = write_all(fd, text, system_file_ops());
    if (::close(fd) != 0 && err == 0) err = errno;
    return err == 0 ? std::string() : errno_text(err);
}

std::size_t remove_save_leftovers(const fs::path& folder, std::initializer_list<std::string_view> files) {
    std::size_t removed = 0;
    std::error_code ec;
    // `ec` belongs to the iteration and ends it, so a folder that cannot be opened gives 0. Errors
    // on a single entry go to `e` and do not stop the scan.
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code e;
        // is_regular_file follows links, so a link to a regular file needs its own test to be left
        // alone.
        if (!is_save_leftover(it->path().filename().string(), files) || !it->is_regular_file(e) ||
            it->is_symlink(e)) {
            continue;
        }
        removed += fs::remove(it->path(), e) ? 1 : 0;
    }
    return removed;
}

void note_unreadable(const fs::path& path) {
    auto& u = unreadable();
    std::lock_guard lock(u.mutex);
    u.paths.insert(key_of(path));
}

bool is_noted_unreadable(const fs::path& path) {
    auto& u = unreadable();
    std::lock_guard lock(u.mutex);
    return u.paths.count(key_of(path)) != 0;
}

fs::path aside_path(const fs::path& path, std::chrono::system_clock::time_point utc) {
    const std::time_t t = std::chrono::system_clock::to_time_t(utc);
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M", &tm);
    fs::path p = path;
    p += std::string(".illeggibile-") + stamp;
    return p;
}

std::string replace_data_file(const fs::path& path, std::string_view text, const FileOps& ops) {
    if (is_noted_unreadable(path)) {
        const fs::path base = aside_path(path, std::chrono::system_clock::now());
        // Never rename over an earlier copy kept aside in the same minute.
        fs::path target = base;
        std::error_code ec;
        // Tries the plain name, then "-2", "-3" and so on. symlink_status does not follow links,
        // so even a dangling link counts as a name in use.
        for (int n = 2; n < 1000; ++n) {
            const auto type = fs::symlink_status(target, ec).type();
            if (type == fs::file_type::not_found || type == fs::file_type::none) break;
            target = base;
            target += "-" + std::to_string(n);
        }
        // ENOENT means the unreadable file has gone since it was noted: there is nothing to keep
        // and the save goes ahead.
        if (ops.rename(path.c_str(), target.c_str()) != 0 && errno != ENOENT) {
            return errno_text(errno);
        }
        auto& u = unreadable();
        std::lock_guard lock(u.mutex);
        // The note is dropped only after the move, so a failed rename leaves it in force and the
        // next save tries again.
        u.paths.erase(key_of(path));
    }
    return replace_file(path, text, ops);
}

} // namespace zeb
