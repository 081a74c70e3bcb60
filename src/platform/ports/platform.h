#pragma once
// What the application needs from the machine, behind small interfaces so that
// tests and the command-line tool can drive RttyApp without a window or devices.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zeb {

class AudioHost;
class RigDriver;
class Sockets;
struct PttEnv;
class Sockets;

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

// A file dialog's answer: the chosen path, or nothing when cancelled.
using DialogReply = std::function<void(std::optional<std::filesystem::path>)>;

// Dialogs run beside the frame loop, so that reception and a transmission
// under way go on while the operator chooses: a dialog is started, and its
// reply is called later from poll(), which the frame calls. One at a time.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Empty when the dialog is on screen; otherwise why not, for the status line.
    virtual std::string open_file(const FileFilter& filter, DialogReply reply) = 0;
    virtual std::string save_file(const FileFilter& filter, const std::string& proposed, DialogReply reply) = 0;
    // Calls the reply of a dialog that has closed since the last call.
    virtual void poll() = 0;
    virtual bool busy() const = 0;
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
    // Sockets: the spot server on 127.0.0.1, the logger link; absent: neither runs.
    Sockets* sockets = nullptr;
    // Radios under computer control (Hamlib); absent: no radio connects.
    RigDriver* rigs = nullptr;
};

} // namespace zeb
