#pragma once
// The floating windows' own state. app/ui draws each while it is open
// (ui/floating_windows.h) and gives back what the frame must do after it.
#include <cstddef>
#include <optional>
#include <string>

namespace zeb {

enum class SettingsTab { Station, Audio, Transmit, Contest, Macros, Radio };

struct SettingsWindow {
    bool open = false;
    SettingsTab tab = SettingsTab::Station; // kept while closed
    bool edit_contest_macros = false;       // the macro page shows the contest set
    std::string rig_filter;                 // the radio page's search in the model list
    std::string port_typed;                 // a serial port the list does not show, as typed
    // Raised by the audio and radio pages; carried out once the window is drawn.
    struct Requests {
        bool reopen_input = false;
        bool drop_output = false;
        bool connect_radio = false;
        bool disconnect_radio = false;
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
