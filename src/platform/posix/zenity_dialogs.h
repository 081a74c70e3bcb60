#pragma once
// Native file dialogs through the zenity program.
#include "platform/platform.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zeb {

// The argument vector (program name first) for one file dialog.
std::vector<std::string> zenity_args(bool save, const FileFilter& filter, const std::string& proposed);

// Runs `args` (looked up on PATH, no shell) and gives what it printed, less
// its final line feed, when it exits with status 0; nothing on cancel or
// failure.
std::optional<std::string> run_dialog_program(const std::vector<std::string>& args);

class ZenityDialogs final : public FileDialogs {
public:
    std::optional<std::filesystem::path> open_file(const FileFilter& filter) override;
    std::optional<std::filesystem::path> save_file(const FileFilter& filter,
                                                   const std::string& proposed) override;
};

} // namespace zeb
