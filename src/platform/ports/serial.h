#pragma once
// The machine's serial ports.
#include "platform/ports/serial_port.h"

#include <string>
#include <vector>

namespace zeb {

// Opens a port by name (surrounding white space ignored) for raw bytes, with
// the lines left where the program puts them, also when it closes. The error
// is the system's text, with a hint when the user may not use serial ports.
Result<std::unique_ptr<SerialPort>> open_serial_port(const std::string& name);

// A port name as typed or saved, without the white space around it.
std::string trimmed_port_name(const std::string& name);

// The port names to offer, found without opening any port.
std::vector<std::string> list_ports();

// Port names in the order to offer them: COM ports by their number (COM3
// before COM27), other names after them in text order; each once, empty
// names left out.
std::vector<std::string> sorted_port_names(std::vector<std::string> names);

} // namespace zeb
