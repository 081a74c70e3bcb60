#pragma once
// An RttyApp on fake devices, with the data folder pointed at a fresh
// temporary directory and no files of its own written.
#include "app/rtty_app.h"
#include "support/fakes.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeb::test {

class TempHome {
public:
    TempHome() {
        std::string t = (std::filesystem::temp_directory_path() / "zeb-rxui-XXXXXX").string();
        if (!::mkdtemp(t.data())) throw std::runtime_error("mkdtemp");
        root = t;
        for (const char* v : {"APPDATA", "XDG_DATA_HOME", "HOME"}) {
            const char* old = std::getenv(v);
            saved.emplace_back(v, old ? std::optional<std::string>(old) : std::nullopt);
            ::setenv(v, root.c_str(), 1);
        }
    }
    ~TempHome() {
        for (const auto& [v, old] : saved) old ? ::setenv(v.c_str(), old->c_str(), 1) : ::unsetenv(v.c_str());
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    std::filesystem::path root;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

inline std::unique_ptr<RttyApp> make_app(Platform p, Settings s = Settings{}) {
    LaunchOptions launch;
    launch.no_files = true;
    return std::make_unique<RttyApp>(p, launch, std::move(s));
}

} // namespace zeb::test
