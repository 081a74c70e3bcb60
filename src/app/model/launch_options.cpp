#include "app/model/launch_options.h"

#include "util/path_utf8.h"

#include <string_view>

namespace zeb {

// The whole argument list, program name included, is scanned; comparisons
// are exact and everything unknown is ignored.
LaunchOptions LaunchOptions::parse(int argc, const char* const* argv) {
    LaunchOptions o;
    bool seen_screenshot = false;
    for (int i = 0; i < argc; ++i) {
        if (!argv[i]) continue;
        const std::string_view a = argv[i];
        if (a == "--screenshot" && !seen_screenshot) {
            // Only the first occurrence counts; as the last argument it has no path.
            seen_screenshot = true;
            if (i + 1 < argc && argv[i + 1]) o.screenshot = utf8_path(argv[i + 1]);
        }
        if (a == "--contest") o.contest = true;
        if (a == "--show-macros") o.show_macros = true;
    }
    return o;
}

} // namespace zeb
