/*
 * Runs the spot server on one thread and hands it work under a mutex. Callers leave spots and a
 * new call sign in shared fields; each turn of loop() takes them, passes them to the server and
 * stores the number of logged-in clients for clients() to read. Once the thread runs, it alone
 * uses the server, which has no lock of its own.
 */
#include "network/spot_service.h"

#include <utility>

namespace zeb {

Result<std::unique_ptr<SpotService>> SpotService::start(Sockets& sockets, std::uint16_t port, std::string my_call,
                                                        Clock clock) {
    auto server = SpotServer::open(sockets, port, std::move(my_call));
    if (!server) return Error{server.error()};
    if (!clock) clock = [] { return std::chrono::system_clock::now(); };
    return std::unique_ptr<SpotService>(new SpotService(std::move(server.value()), std::move(clock)));
}

SpotService::SpotService(std::unique_ptr<SpotServer> server, Clock clock)
    : server_(std::move(server)), clock_(std::move(clock)), port_(server_->port()) {
    // Started last, when the members loop() uses are set. port_ is already copied, so port() needs
    // neither the server nor the lock.
    thread_ = std::thread([this] { loop(); });
}

SpotService::~SpotService() {
    {
        std::lock_guard lock(mu_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SpotService::post(Spot s) {
    {
        std::lock_guard lock(mu_);
        posted_.push_back(std::move(s));
    }
    wake_.notify_one();
}

// Does not wake the thread, which finds the call on its next turn; of two set between turns, the
// later one counts.
void SpotService::set_call(std::string my_call) {
    std::lock_guard lock(mu_);
    new_call_ = std::move(my_call);
}

std::size_t SpotService::clients() const {
    std::lock_guard lock(mu_);
    return clients_;
}

void SpotService::loop() {
    for (;;) {
        std::vector<Spot> spots;
        std::optional<std::string> call;
        {
            std::unique_lock lock(mu_);
            // Clients are looked after every 50 ms, and at once when a spot comes.
            wake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stop_ || !posted_.empty(); });
            if (stop_) return;
            // Swapped out under the lock and used without it, so that post() does not wait on a
            // socket.
            spots.swap(posted_);
            call = std::exchange(new_call_, std::nullopt);
        }
        // The call goes first: spots taken in the same turn are already sent under it.
        if (call) server_->set_call(std::move(*call));
        for (const Spot& s : spots) server_->spot(s, clock_());
        server_->poll();
        std::lock_guard lock(mu_);
        clients_ = server_->logged_in();
    }
}

} // namespace zeb
