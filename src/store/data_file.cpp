/*
 * Keeps a data file that failed to load from being lost at the next save. Its path is noted in a
 * mutex-guarded set; replace_data_file looks it up there, renames the old file aside and only then
 * writes. A separate sweep deletes what interrupted saves left behind.
 */
#include "store/data_file.h"

#include "util/path_utf8.h"

#include "platform/ports/platform.h"

#include <cerrno>
#include <mutex>
#include <set>
#include <system_error>

namespace zeb {

namespace fs = std::filesystem;

namespace {

// Process-wide on purpose: the paths the loaders found unreadable in this run.
struct Unreadable {
    std::mutex mutex;
    std::set<fs::path> paths;
};
Unreadable& unreadable() {
    static Unreadable u;
    return u;
}

// Lets different spellings match: "./log.json" and "log.json" give one key. Links are not
// resolved.
fs::path key_of(const fs::path& p) {
    std::error_code ec;
    fs::path abs = fs::absolute(p, ec);
    return (ec ? p : abs).lexically_normal();
}

} // namespace

void note_unreadable(const fs::path& path) {
    auto& u = unreadable();
    std::lock_guard lock(u.mutex);
    u.paths.insert(key_of(path));
}

bool is_noted_unreadable(const fs::path& path) {
    auto& u = unreadable();
    std::lock_guard lock(u.mutex);
    return u.paths.count(key_of(path)) != 0;
}

fs::path aside_path(const fs::path& path, std::chrono::system_clock::time_point utc) {
    const std::string stamp = format_utc(utc, "%Y%m%d-%H%M");
    fs::path p = path;
    p += std::string(".illeggibile-") + stamp;
    return p;
}

std::string replace_data_file(const fs::path& path, std::string_view text, const FileOps& ops) {
    if (is_noted_unreadable(path)) {
        const fs::path base = aside_path(path, std::chrono::system_clock::now());
        // Never rename over an earlier copy kept aside in the same minute.
        fs::path target = base;
        std::error_code ec;
        for (int n = 2; n < 1000; ++n) {
            // Examines the link itself, so a dangling link also counts as a taken name. The tries
            // run base, base-2, base-3.
            const auto type = fs::symlink_status(target, ec).type();
            if (type == fs::file_type::not_found || type == fs::file_type::none) break;
            target = base;
            target += "-";
            target += std::to_string(n);
        }
        // ENOENT means the file is already gone: nothing to keep, so the write goes on.
        if (ops.rename(path_utf8(path).c_str(), path_utf8(target).c_str()) != 0 && errno != ENOENT) {
            return errno_text(errno);
        }
        // Forgotten only after the move: a failed rename keeps the note for the next save, while a
        // stale note would push the newly written file aside.
        auto& u = unreadable();
        std::lock_guard lock(u.mutex);
        u.paths.erase(key_of(path));
    }
    return replace_file(path, text, ops);
}

std::size_t remove_save_leftovers(const fs::path& folder, std::initializer_list<std::string_view> files) {
    std::size_t removed = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code e;
        // is_regular_file follows links, hence the separate is_symlink test.
        if (!is_save_leftover(it->path().filename().string(), files) || !it->is_regular_file(e) ||
            it->is_symlink(e)) {
            continue;
        }
        removed += fs::remove(it->path(), e) ? 1 : 0;
    }
    return removed;
}

} // namespace zeb
