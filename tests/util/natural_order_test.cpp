// The order of port names as a person reads them.
#include "util/natural_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zeb {
namespace {

// Checks that natural_less gives a strict order fit for sorting, with digit runs compared by value
// and other text by bytes. Table pairs are tried in both directions, equal strings must not be
// less than themselves, and the last test passes the function to std::sort.
TEST(NaturalOrder, PairsInOrder) {
    // A run of 25 digits does not fit in 64 bits, so the order cannot rest on converting it to an
    // integer.
    const std::string long_a = "usb-FTDI_" + std::string(24, '9') + "1-if00";
    const std::string long_b = "usb-FTDI_" + std::string(24, '9') + "2-if00";
    struct Case {
        std::string less, more;
    };
    const Case cases[] = {
        {"ttyS2", "ttyS10"},
        {"ttyS9", "ttyS10"},
        {"ttyACM0", "ttyS0"},
        {long_a, long_b},                                        // 25 digits, equal length
        {"a" + std::string(30, '9'), "a1" + std::string(30, '0')}, // longer run is larger
        {"a" + std::string(40, '0') + "7", "a8"},                // leading zeros do not count
        {"port01", "port1"},                                     // same value: byte order decides
        {"x1", "x1y"},
        {"x", "x0"},
        {"A", "a"},
    };
    for (const auto& c : cases) {
        // Checking both directions also catches a pair treated as equal.
        EXPECT_TRUE(natural_less(c.less, c.more)) << c.less << " < " << c.more;
        EXPECT_FALSE(natural_less(c.more, c.less)) << c.more << " !< " << c.less;
    }
}

// std::sort requires this: a comparison true for equal elements is undefined behaviour there.
TEST(NaturalOrder, NothingIsLessThanItself) {
    for (const std::string& s : std::vector<std::string>{"", "0", "ttyS0", std::string(50, '7')})
        EXPECT_FALSE(natural_less(s, s)) << s;
}

TEST(NaturalOrder, SortsTwoIdenticalAdaptersWithLongSerials) {
    // The long serials have 23 digits and differ only in the last, 3 before 7.
    const std::string serial = std::string(22, '4');
    std::vector<std::string> names{"usb-Prolific_" + serial + "7-port0", "usb-Prolific_" + serial + "3-port0",
                                   "usb-Prolific_12-port0"};
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return natural_less(a, b); });
    const std::vector<std::string> want{"usb-Prolific_12-port0", "usb-Prolific_" + serial + "3-port0",
                                        "usb-Prolific_" + serial + "7-port0"};
    EXPECT_EQ(names, want);
}

} // namespace
} // namespace zeb
