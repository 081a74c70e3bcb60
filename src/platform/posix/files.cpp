#include "platform/files.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeb {

namespace fs = std::filesystem;

namespace {

std::ptrdiff_t system_write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

// Writes all of `text`, retrying short writes.
int write_all(int fd, std::string_view text, const FileOps& ops) {
    std::size_t done = 0;
    while (done < text.size()) {
        const std::ptrdiff_t n = ops.write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

} // namespace

std::string errno_text(int e) { return std::generic_category().message(e); }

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
    static const FileOps ops{system_write, ::fsync, ::rename};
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

} // namespace zeb
