#pragma once
// The floating windows' own state. app/ui draws each while it is open
// (ui/floating_windows.h) and gives back what the frame must do after it.
#include <cstddef>
#include <optional>

namespace zeb {

enum class SettingsTab { Station, Audio, Transmit, Contest, Macros };

struct SettingsWindow {
    bool open = false;
    SettingsTab tab = SettingsTab::Station; // kept while closed
    bool edit_contest_macros = false;       // the macro page shows the contest set
    // Raised by the audio page; carried out once the window is drawn.
    struct Requests {
        bool reopen_input = false;
        bool drop_output = false;
    };
};

struct LogWindow {
    bool open = false;
    // Acted on after the window, so the list never changes while drawn.
    struct Requests {
        std::optional<std::size_t> remove; // index in the log
        bool adif = false;
        bool cabrillo = false;
    };
};

struct GuideWindow {
    bool open = false;
};

} // namespace zeb
