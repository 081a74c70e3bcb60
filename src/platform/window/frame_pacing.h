#pragma once
// Frame pacing for displays that give no vsync.
#include <chrono>

namespace zeb {

// A frame (from the previous swap to the end of this one) shorter than this
// means the swap did not wait for the display (Xvfb, some remote desktops).
inline constexpr std::chrono::nanoseconds NO_VSYNC_BELOW = std::chrono::milliseconds(14);
inline constexpr std::chrono::nanoseconds FRAME_PERIOD = std::chrono::nanoseconds(16'666'667);

// How long to sleep after a frame that took `took`, so that the loop runs at
// about 60 frames per second instead of spinning a core; zero when the
// display paced the frame itself (or the frame was slow anyway).
constexpr std::chrono::nanoseconds pacing_sleep(std::chrono::nanoseconds took) {
    if (took >= NO_VSYNC_BELOW) return std::chrono::nanoseconds::zero();
    if (took < std::chrono::nanoseconds::zero()) return FRAME_PERIOD; // clock oddity: be safe
    return FRAME_PERIOD - took;
}

} // namespace zeb
