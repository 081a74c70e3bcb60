#pragma once
// The few system calls the tests make themselves, on each system: environment
// variables, a fresh temporary folder, files that are not regular files, and
// a guard that turns a hang into a failure.
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <stdlib.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zeb::test {

inline void set_env(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    // UTF-8 values reach the wide environment whole. An empty value removes
    // the variable there; empty and unset are one.
    const auto wide = [](const std::string& s) {
        return std::filesystem::path(std::u8string(s.begin(), s.end())).wstring();
    };
    _wputenv_s(wide(name).c_str(), value ? wide(*value).c_str() : L"");
#else
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
#endif
}

// A new, empty folder under the system's temporary folder.
inline std::filesystem::path make_temp_dir() {
#ifdef _WIN32
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto p = std::filesystem::temp_directory_path() / ("zeb-test-" + std::to_string(rd()));
        if (std::filesystem::create_directory(p)) return p;
    }
    throw std::runtime_error("no temporary folder");
#else
    std::string t = (std::filesystem::temp_directory_path() / "zeb-test-XXXXXX").string();
    if (::mkdtemp(t.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return t;
#endif
}

// Files a reader must refuse at the open: a FIFO without a writer (made in
// `dir`) and an endless device; the null device on Windows.
inline std::vector<std::filesystem::path> special_files(const std::filesystem::path& dir) {
#ifdef _WIN32
    (void)dir;
    return {"NUL"};
#else
    const auto fifo = dir / "pipe.wav";
    if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    return {fifo, "/dev/zero"};
#endif
}

// How many files the process has open, where the system lists them.
inline std::optional<std::size_t> open_file_count() {
#ifdef _WIN32
    return std::nullopt;
#else
    std::error_code ec;
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        ++n;
    }
    if (ec) return std::nullopt;
    return n;
#endif
}

// A test that hangs fails after `seconds` (where the system has alarms).
class HangGuard {
  public:
    explicit HangGuard(unsigned seconds) {
#ifndef _WIN32
        ::alarm(seconds);
#else
        (void)seconds;
#endif
    }
    ~HangGuard() {
#ifndef _WIN32
        ::alarm(0);
#endif
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;
};

} // namespace zeb::test
