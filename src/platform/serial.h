#pragma once
// The machine's serial ports.
#include "ptt/serial_port.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zeb {

// Opens a port by name (surrounding white space ignored), raw, with the
// hang-up on close turned off so that closing leaves the lines where the
// program put them. The error is the system's text, with a hint when the
// user may not use serial ports.
Result<std::unique_ptr<SerialPort>> open_serial_port(const std::string& name);

// Serial devices present now, found without opening any of them.
std::vector<std::string> list_ports();

// The same search over given folders: the tty class folder and the
// by-id link folder (tests use a tree of their own).
std::vector<std::string> list_ports_in(const std::filesystem::path& tty_class,
                                       const std::filesystem::path& by_id,
                                       const std::filesystem::path& dev);

} // namespace zeb
