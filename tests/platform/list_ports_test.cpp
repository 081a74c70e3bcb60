// Ports found from a device tree, without opening anything.
#include "platform/posix/serial_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zeb {
namespace {

namespace fs = std::filesystem;

// A throwaway folder standing in for the system's device folders. Its path comes from the process
// and the running test, so it can only be made inside a test, and only one at a time: a second one
// would have the same path and delete the first.
struct Tree {
    fs::path root = fs::temp_directory_path() /
                    ("zeb-ports-" + std::to_string(getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Tree() { fs::remove_all(root); }
    ~Tree() { fs::remove_all(root); }
    // A tty entry; driver: it has a device with a driver; type: the UART type file, if any.
    void tty(const std::string& name, bool driver, const char* type = nullptr) {
        const fs::path e = root / "class" / name;
        fs::create_directories(driver ? e / "device" / "driver" : e);
        if (type)
            std::ofstream(e / "type") << type << "\n";
    }
    void by_id(const std::string& name) {
        fs::create_directories(root / "by-id");
        // Left empty, as the listing is expected to go by the name alone.
        std::ofstream(root / "by-id" / name) << "";
    }
};

TEST(ListPorts, DevicesWithHardwareThenStableNames) {
    Tree t;
    t.tty("tty0", false);
    t.tty("console", false);
    t.tty("ttyS0", true, "4");
    t.tty("ttyS1", true, "0"); // a legacy slot with no chip behind it
    t.tty("ttyS10", true, "4");
    t.tty("ttyS2", true, "4");
    t.tty("ttyUSB0", true);
    t.tty("ttyACM0", true);
    t.tty("ptmx", false);
    t.by_id("usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0");
    const std::string by_id = (t.root / "by-id").string();
    // Numbers sort by value, so ttyS2 comes before ttyS10. ttyUSB0 has no type file and is still
    // listed; only a type of 0 rules a port out.
    const std::vector<std::string> want{
        "/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyS2", "/dev/ttyS10", "/dev/ttyUSB0",
        by_id + "/usb-FTDI_FT232R_USB_UART_A1B2C3-if00-port0",
    };
    EXPECT_EQ(list_ports_in(t.root / "class", t.root / "by-id", "/dev"), want);
}

TEST(ListPorts, TwoAdaptersWithLongSerialNumbers) {
    Tree t;
    // With the last digit the number has 22 digits, more than 64 bits can hold, so the two names
    // must be told apart without relying on such a value. The higher one is created first.
    const std::string serial(21, '5');
    t.by_id("usb-FTDI_" + serial + "9-if00-port0");
    t.by_id("usb-FTDI_" + serial + "0-if00-port0");
    const std::string by_id = (t.root / "by-id").string();
    const std::vector<std::string> want{by_id + "/usb-FTDI_" + serial + "0-if00-port0",
                                        by_id + "/usb-FTDI_" + serial + "9-if00-port0"};
    EXPECT_EQ(list_ports_in(t.root / "class", t.root / "by-id", "/dev"), want);
}

TEST(ListPorts, MissingFoldersGiveAnEmptyList) {
    // The constructor creates nothing, so neither folder exists.
    Tree t;
    EXPECT_TRUE(list_ports_in(t.root / "class", t.root / "by-id", "/dev").empty());
}

} // namespace
} // namespace zeb
