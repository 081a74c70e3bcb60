#pragma once
// The search behind list_ports on Linux, over given folders so that tests
// can use a tree of their own.
#include <filesystem>
#include <string>
#include <vector>

namespace zeb {

// Devices of the tty class folder that have hardware behind them, then the
// by-id links.
std::vector<std::string> list_ports_in(const std::filesystem::path& tty_class,
                                       const std::filesystem::path& by_id,
                                       const std::filesystem::path& dev);

} // namespace zeb
