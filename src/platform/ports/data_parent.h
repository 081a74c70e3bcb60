#pragma once
// The folder the data folder ("ZEB-TTY") is made in: APPDATA when set and
// not empty, else the system's own place (Linux: the XDG data home), else ".".
#include <filesystem>

namespace zeb::platform {

std::filesystem::path data_parent_folder();

} // namespace zeb::platform
