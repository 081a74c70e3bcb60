// Software FSK keying accuracy: the keyer sends characters back to back to a
// port that timestamps every edge with the monotonic clock; each edge is
// compared with its ideal time on the keyer's schedule.
//   zeb-keying [characters]   (default 1000, 165 ms each)
#include "platform/ports/thread_priority.h"
#include "ptt/ptt.h"
#include "support/fake_serial.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zeb;
using namespace std::chrono_literals;

std::string text(double v, int decimals) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size()))) - 1;
    return v[std::min(i, v.size() - 1)];
}

std::string load_average() {
    std::ifstream f("/proc/loadavg");
    std::string one;
    return (f >> one) ? one : "?";
}

} // namespace

int main(int argc, char** argv) {
    std::size_t chars = 1000;
    if (argc > 1)
        std::from_chars(argv[1], argv[1] + std::char_traits<char>::length(argv[1]), chars);
    constexpr double baud = 45.45;
    constexpr double bit = 1.0 / baud;

    TimingPriority priority = TimingPriority::Normal;
    std::thread([&] { priority = raise_timing_priority(); }).join();

    auto log = std::make_shared<test::PortLog>([] { return std::chrono::steady_clock::now(); });
    PttEnv env = system_ptt_env();
    env.open_port = [log](const std::string&) -> Result<std::unique_ptr<SerialPort>> {
        return std::unique_ptr<SerialPort>(std::make_unique<test::FakeSerialPort>(log));
    };
    {
        auto opened = Ptt::open("bench", PttLine::Rts, false, env);
        Ptt ptt = std::move(opened).value();
        if (auto e = ptt.start_soft_fsk(baud, 1.5, FskLine::TxD, false)) {
            std::fprintf(stderr, "keyer: %s\n", e->text.c_str());
            return 1;
        }
        std::this_thread::sleep_for(50ms); // let the thread take its priority
        for (std::size_t i = 0; i < chars; ++i)
            ptt.send_code(static_cast<std::uint8_t>((i * 7 + 3) % 32));
        while (ptt.backlog() > 0)
            std::this_thread::sleep_for(20ms);
    }
    log->wait_closed();

    auto edges = log->events(test::PortOp::Break);
    edges.erase(edges.begin()); // the line put at mark when the keyer starts
    edges.resize(chars * 7);
    // The keyer's own rule: a character follows on the previous stop element,
    // unless the keyer got there more than 1 ms late; then it starts afresh and
    // its start bit is counted as late by that much.
    auto origin = edges.front().at;
    std::vector<double> err_ms;
    std::size_t restarts = 0;
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const double offset = static_cast<double>(i % 7) * bit;
        double err = std::chrono::duration<double>(edges[i].at - origin).count() - offset;
        if (i % 7 == 0 && i > 0) {
            const auto due = origin + std::chrono::round<std::chrono::steady_clock::duration>(
                                          std::chrono::duration<double>(7.5 * bit));
            err = std::chrono::duration<double>(edges[i].at - due).count();
            origin = err > 1e-3 ? (++restarts, edges[i].at) : due;
        }
        err_ms.push_back(std::abs(err) * 1e3);
    }
    std::printf("characters %zu, edges %zu, keyer priority %s, load average %s, schedule restarts %zu\n", chars,
                edges.size(), priority_name(priority), load_average().c_str(), restarts);
    std::printf("edge error ms: p50 %s  p99 %s  max %s\n", text(quantile(err_ms, 0.5), 4).c_str(),
                text(quantile(err_ms, 0.99), 4).c_str(), text(*std::max_element(err_ms.begin(), err_ms.end()), 4).c_str());
    return 0;
}
