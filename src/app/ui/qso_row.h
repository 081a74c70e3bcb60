#pragma once
#include <string>

// The QSO row of the bottom panel, in its normal or contest form.
namespace zeb {
struct ContestPart;
struct Logbook;
struct Settings;
namespace ui {
// A report chooser: the usual reports, no free typing; true when changed.
bool rst_combo(const char* id, std::string& report);
// Draws the row; true when it asked for the QSO to be saved. With the dial
// `from_radio`, the kHz field only shows it.
bool qso_row(Logbook& logbook, Settings& settings, const ContestPart& contest, bool from_radio = false);
} // namespace ui
} // namespace zeb
