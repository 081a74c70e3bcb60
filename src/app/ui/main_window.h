#pragma once
// The main window as a whole: set up once a drawing context exists, then
// drawn once a frame.
namespace zeb {
class RttyApp;
}

namespace zeb::ui {

// The logo texture and the theme, once the drawing context exists.
void setup(RttyApp& app);
// One whole frame: the frame's steps, the keys, the panels, the floating
// windows and the screenshot.
void frame(RttyApp& app);
// Dear ImGui's dark or light colours with a few of our own.
void apply_theme(bool dark);

} // namespace zeb::ui
