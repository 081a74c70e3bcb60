#pragma once
// The floating windows, each with its own state; draw() (in app/ui) shows
// it while open and gives back what the frame must do after it.
#include <cstddef>
#include <optional>

namespace zeb {

class RttyApp;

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
    Requests draw(RttyApp& app);
};

struct LogWindow {
    bool open = false;
    // Acted on after the window, so the list never changes while drawn.
    struct Requests {
        std::optional<std::size_t> remove; // index in the log
        bool adif = false;
        bool cabrillo = false;
    };
    Requests draw(RttyApp& app);
};

struct GuideWindow {
    bool open = false;
    void draw();
};

} // namespace zeb
