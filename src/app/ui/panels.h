#pragma once
// The main window's areas as Dear ImGui windows: names, shared geometry and
// the functions that draw them, each over the parts it shows.
#include <imgui.h>

#include <optional>

#include "platform/ports/platform.h" // TextureId

namespace zeb {
struct BandSnapshot;
class Clipboard;
class Messages;
class RttyApp;
struct ContestPart;
class WindowHost;
struct DemodSettings;
struct QsoEntry;
struct ReceiveText;
struct Receiver;
struct Settings;
struct Sources;
}

namespace zeb::ui {

inline constexpr const char* TOP_BAR = "##top_bar";
inline constexpr const char* TRANSMIT_PANEL = "##transmit_panel";
inline constexpr const char* CONTROL_PANEL = "##control_panel";
inline constexpr const char* CENTRAL_AREA = "##central_area";
inline constexpr const char* CONTROLS_SCROLL = "##controls"; // the control panel's scrolling part
inline constexpr float CONTROL_PANEL_WIDTH = 310.0f;

// Fixed, undecorated windows that stay behind the floating ones.
inline constexpr ImGuiWindowFlags PANEL_FLAGS =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
    ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing;

// Height of a panel as last laid out (0 before its first frame).
float panel_height(const char* name);

// Begins a panel as wide as the display along its top or bottom edge, as
// tall as its content; the caller ends it.
void begin_edge_bar(const char* name, bool bottom);

// The areas, top to bottom and left to right.
void top_bar(RttyApp& app);
void transmit_panel(RttyApp& app); // macro row, transmit row, QSO row
void macro_row(RttyApp& app);
void transmit_row(RttyApp& app);
void control_panel(RttyApp& app); // the right-hand panel around receive_controls()
void receive_controls(const Receiver& receiver, Settings& settings, Sources& sources, Messages& messages);
void central_area(RttyApp& app); // waterfall above the receive view
// Pointing tunes `tuning`; the image goes to `texture` while a window can take it.
// A Ctrl+click (Ctrl+right-click: `space`) in the waterfall: the radio is to
// bring the tone at `freq` onto the Mark (the Space); the markers stay.
struct RadioTune {
    double freq;
    bool space;
};
// `band`: the band decoder's channels, whose calls are written over their
// traces, coloured as `contest` marks them.
std::optional<RadioTune> waterfall(const Receiver& receiver, DemodSettings& tuning, float gain, WindowHost* window,
                                   TextureId& texture, const BandSnapshot* band = nullptr,
                                   const ContestPart* contest = nullptr,
                                   float height = 258.0f); // of the whole area: strip, image, scale
void receive_view(ReceiveText& text, const Settings& settings, const ContestPart& contest, QsoEntry& qso,
                  Clipboard* clipboard, Messages& messages);

} // namespace zeb::ui
