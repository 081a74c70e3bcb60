#pragma once
// The floating windows, drawn while open; each gives back what the frame
// must do once it has been drawn.
#include "app/model/band.h"
#include "app/model/floating_windows.h"

#include "platform/ports/platform.h"

namespace zeb {
class Band;
class RadioControl;
struct BandWindow;
struct ContestPart;
struct Logbook;
struct Settings;
}

namespace zeb::ui {

SettingsWindow::Requests settings_window(SettingsWindow& win, Settings& settings, const Platform& platform,
                                         RadioControl& radio, const ContestPart& contest);
// The settings window's "Radio" page.
SettingsWindow::Requests radio_page(SettingsWindow& win, Settings& s, RadioControl& radio, const PttEnv* keying);
LogWindow::Requests log_window(LogWindow& win, const Logbook& logbook, const ContestPart& contest);
void guide_window(GuideWindow& win);
// The band decoder's channels; what a click on one asked for.
// `upper`: the radio's sideband, for the radio frequency of each Mark.
BandWindow::Requests band_window(BandWindow& win, const Band& band, const Settings& settings,
                                 const ContestPart& contest, std::optional<bool> upper = {});

} // namespace zeb::ui
