// Serial ports on the Win32 communications calls. The handle is synchronous:
// every call here returns at once except WriteFile, which the write timeout
// bounds, and the keyers write one byte at a time through TransmitCommChar.
#include "platform/ports/serial.h"
#include "platform/win32/comm_state.h"
#include "platform/win32/wide.h"

#include <algorithm>

#include <windows.h>

namespace zeb {
namespace {

using namespace std::chrono_literals;

class Win32SerialPort final : public SerialPort {
  public:
    explicit Win32SerialPort(HANDLE h) : h_(h) {}
    Win32SerialPort(const Win32SerialPort&) = delete;
    Win32SerialPort& operator=(const Win32SerialPort&) = delete;
    ~Win32SerialPort() override {
        // Whatever is still queued would go out after the transmission ended.
        PurgeComm(h_, PURGE_TXABORT | PURGE_TXCLEAR);
        CloseHandle(h_);
    }

    void set_rts(bool on) override { EscapeCommFunction(h_, on ? SETRTS : CLRRTS); }
    void set_dtr(bool on) override { EscapeCommFunction(h_, on ? SETDTR : CLRDTR); }
    void set_break(bool on) override { EscapeCommFunction(h_, on ? SETBREAK : CLRBREAK); }

    bool write(std::span<const std::uint8_t> bytes) override;

    void purge(Purge what) override {
        DWORD flags = PURGE_TXCLEAR | PURGE_TXABORT;
        if (what == Purge::All) flags |= PURGE_RXCLEAR | PURGE_RXABORT;
        PurgeComm(h_, flags);
    }

    bool set_framing(unsigned baud, StopBits stop, bool lines_on) override {
        if (stop != StopBits::OneAndHalf) return false; // see uart_framing
        DCB dcb{};
        dcb.DCBlength = sizeof(DCB);
        // A 2-byte driver queue keeps the keyer's timing close to the line's.
        SetupComm(h_, 1024, 2);
        GetCommState(h_, &dcb);
        return win32::uart_framing(dcb, baud, stop, lines_on) && SetCommState(h_, &dcb);
    }

    void set_write_timeout(std::chrono::milliseconds timeout) override {
        COMMTIMEOUTS t = win32::port_timeouts(timeout);
        SetCommTimeouts(h_, &t);
    }

    std::optional<std::size_t> output_queued() override {
        DWORD errors = 0;
        COMSTAT st{};
        if (!ClearCommError(h_, &errors, &st)) return std::nullopt;
        // A TransmitCommChar character waits outside the queue's count.
        if (st.fTxim) return std::max<std::size_t>(st.cbOutQue, 1);
        return st.cbOutQue;
    }

  private:
    HANDLE h_;
};

bool Win32SerialPort::write(std::span<const std::uint8_t> bytes) {
    // A code goes ahead of anything buffered.
    if (bytes.size() == 1) return TransmitCommChar(h_, static_cast<char>(bytes[0])) != 0;
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        DWORD done = 0;
        if (!WriteFile(h_, bytes.data(), chunk, &done, nullptr) || done == 0) return false;
        bytes = bytes.subspan(done);
    }
    return true;
}

// Lines held by a handshake left from another program's use would refuse
// the program's own switching.
bool take_lines(HANDLE h) {
    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    if (!GetCommState(h, &dcb)) return false;
    return !win32::take_lines(dcb) || SetCommState(h, &dcb);
}

} // namespace

Result<std::unique_ptr<SerialPort>> open_serial_port(const std::string& name) {
    const std::wstring path = L"\\\\.\\" + win32::widen(trimmed_port_name(name));
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Error{win32::error_text(GetLastError())};
    // Also what tells a serial port from any other device.
    if (!take_lines(h)) {
        const DWORD err = GetLastError();
        CloseHandle(h);
        return Error{win32::error_text(err)};
    }
    auto port = std::make_unique<Win32SerialPort>(h);
    port->set_write_timeout(20000ms);
    return std::unique_ptr<SerialPort>(std::move(port));
}

} // namespace zeb
