/*
 * Finds the data folder, creating it if needed and filling a new one with copies of the older
 * folder's files.
 */
#include "store/data_dir.h"

#include "platform/ports/data_parent.h"

#include <system_error>

namespace zeb {

namespace fs = std::filesystem;

namespace {

fs::path base_folder() { return platform::data_parent_folder(); }

void migrate(const fs::path& base, const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path old = base / "Quillbox";
    for (auto it = fs::directory_iterator(old, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::error_code e;
        if (!it->is_regular_file(e)) continue;
        // An existing target is not overwritten. The separate `e` keeps one failed copy from
        // ending the loop.
        fs::copy_file(it->path(), dir / it->path().filename(), e);
    }
}

} // namespace

fs::path data_dir() {
    const fs::path base = base_folder();
    const fs::path dir = base / "ZEB-TTY";
    std::error_code ec;
    const auto st = fs::status(dir, ec);
    // Must come before the folder is created below, or the copy would never run.
    if (ec || !fs::exists(st)) migrate(base, dir);
    fs::create_directories(dir, ec);
    return dir;
}

} // namespace zeb
