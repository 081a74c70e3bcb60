#pragma once
// The floating windows, drawn while open; each gives back what the frame
// must do once it has been drawn.
#include "app/model/floating_windows.h"

#include "platform/ports/platform.h"

namespace zeb {
class RadioControl;
struct Logbook;
struct Settings;
}

namespace zeb::ui {

SettingsWindow::Requests settings_window(SettingsWindow& win, Settings& settings, const Platform& platform,
                                         RadioControl& radio);
// The settings window's "Radio" page.
SettingsWindow::Requests radio_page(SettingsWindow& win, Settings& s, RadioControl& radio, const PttEnv* keying);
LogWindow::Requests log_window(LogWindow& win, const Logbook& logbook);
void guide_window(GuideWindow& win);

} // namespace zeb::ui
