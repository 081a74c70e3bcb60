#pragma once
// Temporary folders and environment variables for tests that touch files:
// nothing here reads or writes the user's own data folder.
#include "support/temp_data.h" // TempDir

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>


namespace zeb::test {

// Sets or unsets variables for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ~ScopedEnv() {
        for (const auto& [name, old] : saved_) {
            set_env(name, old);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        zeb::test::set_env(name, value);
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

// APPDATA (and the XDG fallbacks) pointed into a fresh temporary folder.
struct DataFolder {
    TempDir base;
    ScopedEnv env;
    DataFolder() {
        env.set("APPDATA", base.path.string());
        env.set("XDG_DATA_HOME", (base.path / "xdg").string());
        env.set("HOME", (base.path / "home").string());
    }
    std::filesystem::path dir() const { return base.path / "ZEB-TTY"; }
};

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void spit(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Names in `dir` starting with `prefix`.
inline std::vector<std::string> names_starting(const std::filesystem::path& dir, const std::string& prefix) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string n = e.path().filename().string();
        if (n.rfind(prefix, 0) == 0) out.push_back(n);
    }
    return out;
}

} // namespace zeb::test
