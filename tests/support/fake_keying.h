#pragma once
// Serial keying for RttyApp through its platform: fake ports that log every
// line change and byte, the keyer's time (fake unless given), real keyer
// threads. Ports named in `missing` do not open; `thread_error` makes the
// system refuse keyer threads.
//
//   FakeKeying keying;
//   Platform p = fakes.platform();
//   p.keying = &keying.env;
//   ... the application, destroyed before `keying` ...
#include "ptt/ptt.h"
#include "support/fake_serial.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>

namespace zeb::test {

class FakeKeying {
public:
    explicit FakeKeying(std::shared_ptr<KeyerTiming> time = nullptr)
        : fake_time(time ? nullptr : std::make_shared<FakeTiming>()),
          timing(time ? std::move(time) : fake_time),
          log(std::make_shared<PortLog>([t = timing] { return t->now(); })) {
        env.open_port = [this](const std::string& name) -> Result<std::unique_ptr<SerialPort>> {
            if (missing.count(name)) return Error{"No such file or directory"};
            ++opens;
            return std::unique_ptr<SerialPort>(std::make_unique<FakeSerialPort>(log));
        };
        env.list_ports = [this] { return ports; };
        env.timing = timing;
        env.start_thread = [this](std::function<void()> body) {
            if (thread_error) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            std::thread(std::move(body)).detach();
        };
    }
    FakeKeying(const FakeKeying&) = delete;
    FakeKeying& operator=(const FakeKeying&) = delete;
    // Lets a keyer still waiting on the fake time finish, and sees the last
    // port closed (the keyer thread may be the last to let go of it).
    ~FakeKeying() {
        if (fake_time) fake_time->run(true);
        if (opens > 0) {
            EXPECT_TRUE(log->wait_closed());
        }
    }

    std::shared_ptr<FakeTiming> fake_time; // null when real time was given
    std::shared_ptr<KeyerTiming> timing;
    std::shared_ptr<PortLog> log; // shared by every port opened
    std::set<std::string> missing;
    std::vector<std::string> ports{"/dev/ttyUSB0", "/dev/ttyS0"};
    bool thread_error = false;
    int opens = 0;
    PttEnv env;
};

} // namespace zeb::test
