// Windows side of ports_test.cpp: the serial ports the program offers, one a line.
#include "platform/ports/console.h"
#include "platform/ports/serial.h"

#include <cstdio>

int main() {
    zeb::platform::binary_standard_streams();
    for (const std::string& name : zeb::list_ports()) std::printf("%s\n", name.c_str());
    return 0;
}
