#pragma once
// The program's data folder, where settings.json, log.json and the texts live.
#include <filesystem>

namespace zeb {

// "ZEB-TTY" under APPDATA, else the XDG data home, else "."; created on
// demand, with the one-time copy from "Quillbox".
std::filesystem::path data_dir();

} // namespace zeb
