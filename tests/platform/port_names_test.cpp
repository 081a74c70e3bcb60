// The order ports are offered in, whatever order the system lists them.
#include "platform/ports/serial.h"

#include <gtest/gtest.h>

namespace zeb {
namespace {

TEST(SortedPortNames, ComPortsByNumberThenOtherNamesEachOnce) {
    const struct {
        std::vector<std::string> given, offered;
    } cases[] = {
        {{"COM27", "COM3"}, {"COM3", "COM27"}},
        {{"COM10", "COM2", "COM1", "COM256"}, {"COM1", "COM2", "COM10", "COM256"}},
        {{"COM3", "", "COM3"}, {"COM3"}},
        // Not a COM port by number: after the COM ports, as text.
        {{"\\\\.\\CNCA0", "COM4", "COMX", "COM05", "com7"}, {"COM4", "com7", "COM05", "COMX", "\\\\.\\CNCA0"}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(sorted_port_names(c.given), c.offered);
}

} // namespace
} // namespace zeb
