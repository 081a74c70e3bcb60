#pragma once
// A Ptt on the fake port and the fake time, with real keyer threads.
#include "ptt/ptt.h"
#include "support/fake_serial.h"

#include <gtest/gtest.h>
#include <thread>

namespace zeb::test {

inline ThreadStarter detached_threads() {
    return [](std::function<void()> body) { std::thread(std::move(body)).detach(); };
}

struct PttRig {
    std::shared_ptr<FakeTiming> timing = std::make_shared<FakeTiming>();
    std::shared_ptr<PortLog> log = std::make_shared<PortLog>([t = timing] { return t->now(); });
    ThreadStarter start_thread = detached_threads();
    bool opened = false;

    PttEnv env() {
        return PttEnv{
            [this](const std::string&) -> Result<std::unique_ptr<SerialPort>> {
                opened = true;
                return std::unique_ptr<SerialPort>(std::make_unique<FakeSerialPort>(log));
            },
            timing,
            start_thread,
            {},
        };
    }
    Ptt open(PttLine line = PttLine::Rts, bool invert = false) {
        auto r = Ptt::open("/dev/ttyUSB0", line, invert, env());
        EXPECT_TRUE(r.ok());
        return std::move(r).value();
    }
    // Lets a keyer that is still waiting finish, and sees the port closed.
    ~PttRig() {
        timing->run(true);
        if (opened) {
            EXPECT_TRUE(log->wait_closed());
        }
    }
};

} // namespace zeb::test
