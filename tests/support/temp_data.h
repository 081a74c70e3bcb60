#pragma once
// Temporary folders for tests: TempDir, a fresh folder removed with the
// object; ScopedDataDir, which also points APPDATA, XDG_DATA_HOME and HOME at
// its folder for the object's lifetime, so settings.json and log.json never
// touch the user's own.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/test_os.h"

namespace zeb::test {

class TempDir {
  public:
    TempDir() {
        path = make_temp_dir();
    }
    ~TempDir() {
        // Tests may have taken the owner's rights away to provoke write errors.
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path path;
};

class ScopedDataDir {
  public:
    ScopedDataDir() {
        for (const char* v : {"APPDATA", "XDG_DATA_HOME", "HOME"}) {
            const char* old = std::getenv(v);
            saved_.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
            set_env(v, dir_.path.string());
        }
    }
    ~ScopedDataDir() {
        // The folder itself goes after this, with dir_.
        for (const auto& [v, old] : saved_) {
            set_env(v, old);
        }
    }
    ScopedDataDir(const ScopedDataDir&) = delete;
    ScopedDataDir& operator=(const ScopedDataDir&) = delete;

    const std::filesystem::path& root() const { return dir_.path; }
    // The program's data folder inside it ("ZEB-TTY" under APPDATA).
    std::filesystem::path data() const { return dir_.path / "ZEB-TTY"; }
    std::filesystem::path settings_file() const { return data() / "settings.json"; }
    std::filesystem::path log_file() const { return data() / "log.json"; }

    static void write(const std::filesystem::path& p, const std::string& text) {
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }
    static std::string read(const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }

  private:
    TempDir dir_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace zeb::test
