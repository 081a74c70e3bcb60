#pragma once
// The floating windows, drawn while open; each gives back what the frame
// must do once it has been drawn.
#include "app/model/floating_windows.h"

namespace zeb {
class RttyApp;
}

namespace zeb::ui {

SettingsWindow::Requests settings_window(RttyApp& app);
LogWindow::Requests log_window(RttyApp& app);
void guide_window(GuideWindow& win);

} // namespace zeb::ui
