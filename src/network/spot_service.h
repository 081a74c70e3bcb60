#pragma once
// The spot server on a thread of its own, beside the frame: the frame posts
// spots and never waits on a client.
#include "network/spot_server.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zeb {

class SpotService {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    // The server on 127.0.0.1:port, or the reason it could not open.
    static Result<std::unique_ptr<SpotService>> start(Sockets& sockets, std::uint16_t port, std::string my_call,
                                                      Clock clock = {});
    ~SpotService(); // stops the thread; the clients are disconnected
    SpotService(const SpotService&) = delete;
    SpotService& operator=(const SpotService&) = delete;

    void post(Spot s);
    void set_call(std::string my_call);
    std::uint16_t port() const { return port_; }
    std::size_t clients() const;

private:
    SpotService(std::unique_ptr<SpotServer> server, Clock clock);
    void loop();

    std::unique_ptr<SpotServer> server_; // the thread's alone
    Clock clock_;
    std::uint16_t port_ = 0;
    mutable std::mutex mu_;
    std::condition_variable wake_;
    std::vector<Spot> posted_;
    std::optional<std::string> new_call_;
    std::size_t clients_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace zeb
