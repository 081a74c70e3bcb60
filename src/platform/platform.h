#pragma once
// What the application needs from the machine, behind small interfaces so that
// tests and the command-line tool can drive RttyApp without a window or devices.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zeb {

class AudioHost;
struct PttEnv;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

using TextureId = std::uintptr_t; // 0 = none

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual std::chrono::system_clock::time_point utc_now() = 0;
};

class SystemClock final : public Clock {
public:
    std::chrono::steady_clock::time_point now() override { return std::chrono::steady_clock::now(); }
    std::chrono::system_clock::time_point utc_now() override { return std::chrono::system_clock::now(); }
};

// strftime-style formatting of a UTC instant.
std::string format_utc(std::chrono::system_clock::time_point t, const char* fmt);

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    virtual std::optional<std::filesystem::path> open_file(const FileFilter& filter) = 0;
    virtual std::optional<std::filesystem::path> save_file(const FileFilter& filter,
                                                           const std::string& proposed) = 0;
};

// The system's own file dialogs.
std::unique_ptr<FileDialogs> make_system_dialogs();

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void set_text(const std::string& text) = 0;
    // Nothing when the clipboard holds no text.
    virtual std::optional<std::string> get_text() = 0;
};

class WindowHost {
public:
    virtual ~WindowHost() = default;
    // Creates (existing == 0) or refills a linear-filtered RGBA texture.
    virtual TextureId update_texture(TextureId existing, int w, int h, const std::uint8_t* rgba) = 0;
    virtual void request_close() = 0;
    virtual void request_screenshot() = 0;
    // The captured image, once the window has delivered it.
    virtual std::optional<Image> take_screenshot() = 0;
};

struct Platform {
    Clock* clock = nullptr;
    FileDialogs* dialogs = nullptr;
    Clipboard* clipboard = nullptr;
    AudioHost* audio = nullptr;
    WindowHost* window = nullptr; // absent for the command-line tool
    // Serial ports, keyer time and threads for PTT and FSK; absent: no port opens.
    const PttEnv* keying = nullptr;
};

} // namespace zeb
