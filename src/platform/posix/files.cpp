#include "platform/ports/files.h"

#include "platform/posix/open_regular.h"

#include <cerrno>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zeb {

namespace fs = std::filesystem;

namespace {

std::ptrdiff_t system_write(int fd, const void* data, std::size_t size) { return ::write(fd, data, size); }

// Creates "<file>.tmp-XXXXXX" in `folder` as mkstemp would, but with mode
// 0666 less the umask, as any new file; mkstemp's is 0600 whatever the umask.
int create_temp(const fs::path& folder, const std::string& file, std::string& name) {
    std::random_device rng;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(TEMP_SUFFIX_LENGTH, '0');
        for (char& c : suffix) c = TEMP_CHARS[rng() % TEMP_CHARS.size()];
        name = (folder / (file + std::string(TEMP_MARK) + suffix)).string();
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

} // namespace

std::string errno_text(int e) { return std::generic_category().message(e); }

namespace {

std::ptrdiff_t system_read(int fd, void* buf, std::size_t size) { return ::read(fd, buf, size); }

std::size_t size_of(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) return static_cast<std::size_t>(st.st_size);
    return 0;
}

} // namespace

FileRead read_file(const fs::path& path, std::size_t max_bytes) {
    FileRead r;
    const platform::Opened opened = platform::open_regular(path, O_RDONLY);
    const int fd = opened.fd;
    if (fd < 0) {
        r.missing = opened.err == ENOENT;
        r.error = opened.error;
        return r;
    }
    std::string text;
    const int err = read_all(fd, text, size_of(fd), system_read, max_bytes);
    ::close(fd);
    if (err != 0) {
        text = std::string(); // the memory back before anything else is tried
        r.error = errno_text(err);
        return r;
    }
    r.text = std::move(text);
    return r;
}

const FileOps& system_file_ops() {
    static const FileOps ops{system_write, ::fsync, ::rename};
    return ops;
}

std::string replace_file(const fs::path& link_or_file, std::string_view text, const FileOps& ops) {
    fs::path path = replacement_target(link_or_file);
    // Only a regular file is replaced: a link to a device (/dev/zero) must
    // not have the device renamed over.
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) {
        return NOT_REGULAR_TEXT;
    }
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::string name;
    const int fd = create_temp(folder, path.filename().string(), name);
    if (fd < 0) return errno_text(errno);

    // Keep the old file's permissions; a new file has the umask's.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);

    int err = write_all(fd, text, ops);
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

std::string write_file(const fs::path& path, std::string_view text) {
    const platform::Opened opened = platform::open_regular(path, O_WRONLY | O_CREAT | O_TRUNC);
    const int fd = opened.fd;
    if (fd < 0) return opened.error;
    int err = write_all(fd, text, system_file_ops());
    if (::close(fd) != 0 && err == 0) err = errno;
    return err == 0 ? std::string() : errno_text(err);
}

} // namespace zeb
