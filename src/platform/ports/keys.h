#pragma once
// The program's own names for the keys it acts on by itself. The window
// layer reports each in its slot of the toolkit's key array, so the drawing
// code never sees a window system's key codes.
namespace zeb {

enum class Key { F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12 };
inline constexpr int KEY_COUNT = 12;

// Where the window layer reports `k` in the toolkit's key array (ImGuiIO's
// KeysDown, 512 entries): above every window system's own codes.
constexpr int key_slot(Key k) { return 400 + static_cast<int>(k); }
constexpr Key function_key(int n) { return static_cast<Key>(n - 1); } // function_key(1) == Key::F1

} // namespace zeb
