#pragma once
// The floating windows, each with its own state; draw() (in app/ui) shows
// it while open.
namespace zeb {

class RttyApp;

enum class SettingsTab { Station, Audio, Transmit, Contest, Macros };

struct SettingsWindow {
    bool open = false;
    SettingsTab tab = SettingsTab::Station;
    bool edit_contest_macros = false; // the macro page shows the contest set
    void draw(RttyApp& app);
};

struct LogWindow {
    bool open = false;
    void draw(RttyApp& app);
};

struct GuideWindow {
    bool open = false;
    void draw();
};

} // namespace zeb
