// Windows side of appdata_test.cpp: "save" writes settings and log through
// the program's own functions into its data folder; "load" reads them back
// and prints the data folder, then each as the program would write it.
#include "platform/ports/console.h"
#include "log/qso.h"
#include "settings/settings.h"
#include "wine/probes/appdata_sample.h"

#include <cstdio>
#include <string>

namespace {

void put(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

} // namespace

int main(int argc, char** argv) {
    zeb::platform::binary_standard_streams();
    const auto args = zeb::platform::utf8_arguments(argc, argv);
    const std::string mode = args.size() > 1 ? args[1] : "";
    if (mode == "save") {
        zeb::save_settings(zeb::test::appdata_settings());
        const std::string err = zeb::save_log(zeb::test::appdata_log());
        if (!err.empty()) {
            std::fprintf(stderr, "save_log: %s\n", err.c_str());
            return 1;
        }
        return 0;
    }
    if (mode == "load") {
        const auto dir = zeb::data_dir().u8string();
        put(std::string(dir.begin(), dir.end()));
        put("\n--settings--\n");
        put(zeb::settings_to_json(zeb::load_settings()));
        put("\n--log--\n");
        put(zeb::log_to_json(zeb::load_log()));
        return 0;
    }
    std::fprintf(stderr, "usage: probe_appdata save|load\n");
    return 2;
}
