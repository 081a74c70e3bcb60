#pragma once
// A regular file opened for reading at given offsets. Anything else (a pipe,
// a device, a folder) is refused at the open without waiting on it: a FIFO
// with no writer would block an ordinary open for good, and /dev/zero never ends.
#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace zeb::platform {

class RegularFile {
  public:
    // The system's error text, or "non è un file regolare".
    static Result<RegularFile> open(const std::filesystem::path& path);
    RegularFile(RegularFile&& o) noexcept;
    RegularFile& operator=(RegularFile&& o) noexcept;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // The size when it was opened.
    std::uint64_t size() const { return size_; }
    // Up to out.size() bytes from `offset`; fewer only at the end of the
    // file. The system's error text on a read failure.
    Result<std::size_t> read_at(std::uint64_t offset, std::span<std::uint8_t> out) const;

  private:
    RegularFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

} // namespace zeb::platform
