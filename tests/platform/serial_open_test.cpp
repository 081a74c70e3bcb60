// Opening a port that is not there, or a device that is not a serial port:
// the system's own text, and the port's name in front of it from Ptt::open.
#include "platform/ports/serial.h"
#include "ptt/ptt.h"

#include <gtest/gtest.h>

#include <optional>

#ifdef _WIN32
#include "platform/win32/wide.h"

#include <windows.h>
#else
#include <cerrno>
#include <system_error>
#endif

namespace zeb {
namespace {

struct Case {
    std::string name;
    std::optional<std::string> error; // none: whatever text the system gives
};

std::vector<Case> cases() {
#ifdef _WIN32
    return {
        {"COM250", win32::error_text(ERROR_FILE_NOT_FOUND)},
        {" COM250\t", win32::error_text(ERROR_FILE_NOT_FOUND)},
        // Refused by the first port call, in words that differ between
        // Windows and wine.
        {"NUL", std::nullopt},
    };
#else
    const auto text = [](int err) {
        return std::error_code(err, std::system_category()).message();
    };
    return {
        {"/dev/zeb-no-such-port", text(ENOENT)},
        {" zeb-no-such-port\n", text(ENOENT)},
        {"/dev/null", text(ENOTTY)},
    };
#endif
}

TEST(SerialOpen, FailuresCarryTheSystemText) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        auto port = open_serial_port(c.name);
        ASSERT_FALSE(port.ok());
        EXPECT_FALSE(port.error().empty());
        if (c.error) {
            EXPECT_EQ(port.error(), *c.error);
        }
        auto ptt = Ptt::open(c.name, PttLine::Rts, false);
        ASSERT_FALSE(ptt.ok());
        EXPECT_EQ(ptt.error(), c.name + ": " + port.error()) << "the name as the settings hold it";
    }
}

} // namespace
} // namespace zeb
