#pragma once
// What the keying needs from a serial port, so that the keyers run against a
// test double as well as a real device. Opening by name is the factory's job
// (open_serial_port in platform/ports/serial.h).
#include "util/result.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace zeb {

enum class StopBits { Two, OneAndHalf };
enum class Purge { Output, All };

class SerialPort {
public:
    virtual ~SerialPort() = default;
    // Line drivers: true asserts the line (the break condition for TxD).
    virtual void set_rts(bool on) = 0;
    virtual void set_dtr(bool on) = 0;
    virtual void set_break(bool on) = 0;
    // Sends the bytes within the write timeout; false when they did not all go.
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;
    virtual void purge(Purge what) = 0;
    // 5 data bits, no parity, at an integer rate; RTS and DTR are left asserted
    // when lines_on is set, cleared otherwise. False when the port refuses.
    virtual bool set_framing(unsigned baud, StopBits stop, bool lines_on) = 0;
    // Reads always return at once; a write gives up after this long.
    virtual void set_write_timeout(std::chrono::milliseconds timeout) = 0;
    // Bytes still queued in the driver, or nothing when the port cannot say.
    virtual std::optional<std::size_t> output_queued() = 0;
};

using SerialOpener = std::function<Result<std::unique_ptr<SerialPort>>(const std::string& name)>;

} // namespace zeb
