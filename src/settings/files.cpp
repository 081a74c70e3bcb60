#include "settings/files.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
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
Unreadable& unreadable() {
    static Unreadable u;
    return u;
}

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
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::string tmpl = (folder / (path.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return errno_text(errno);

    // Keep the old file's permissions; mkstemp alone would make it private.
    struct stat st {};
    const mode_t mode = ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    ::fchmod(fd, mode);

    int err = write_all(fd, text, ops);
    if (err == 0 && ops.fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ops.rename(name.data(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(name.data());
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

std::string write_file(const fs::path& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return errno_text(errno);
    int err = write_all(fd, text, system_file_ops());
    if (::close(fd) != 0 && err == 0) err = errno;
    return err == 0 ? std::string() : errno_text(err);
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
        for (int n = 2; n < 1000; ++n) {
            const auto type = fs::symlink_status(target, ec).type();
            if (type == fs::file_type::not_found || type == fs::file_type::none) break;
            target = base;
            target += "-";
            target += std::to_string(n);
        }
        if (ops.rename(path.c_str(), target.c_str()) != 0 && errno != ENOENT) {
            return errno_text(errno);
        }
        auto& u = unreadable();
        std::lock_guard lock(u.mutex);
        u.paths.erase(key_of(path));
    }
    return replace_file(path, text, ops);
}

} // namespace zeb
