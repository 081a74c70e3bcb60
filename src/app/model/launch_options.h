#pragma once
// The command line of the window program.
#include <filesystem>
#include <optional>

namespace zeb {

struct LaunchOptions {
    std::optional<std::filesystem::path> screenshot;
    bool contest = false;
    bool show_macros = false;

    static LaunchOptions parse(int argc, const char* const* argv);
};

} // namespace zeb
