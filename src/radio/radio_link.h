#pragma once
// The link to the radio: a worker thread of its own opens it, reads its
// frequency and mode about once a second, keys its PTT and moves its VFO.
// The caller never waits on the radio: commands are left for the worker
// (the latest of each kind wins) and the readings are a latest value.
#include "radio/rig.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace zeb {

struct RadioTiming {
    std::chrono::milliseconds poll{1000};  // between readings
    std::chrono::milliseconds retry{3000}; // between attempts to (re)open
};

enum class RadioLinkState { Off, Connecting, Connected, Lost };

struct RadioState {
    RadioLinkState link = RadioLinkState::Off;
    // The last good reading, kept while the link is down.
    std::optional<double> freq_hz;
    std::string mode;
    std::uint64_t readings = 0; // good readings so far: a new one changes it
    bool ptt = false;           // the radio has confirmed it is keyed
    // Why the link is not up, in Italian, naming the port and Hamlib's error.
    std::string message;
};

class RadioLink {
public:
    explicit RadioLink(RigDriver& driver, RadioTiming timing = {});
    RadioLink(const RadioLink&) = delete;
    RadioLink& operator=(const RadioLink&) = delete;
    // Releases a PTT it keyed, closes the radio and waits for the worker:
    // the one place that waits, since the radio must not stay keyed.
    ~RadioLink();

    // Opens this radio (a new one replaces the old, whose PTT is released).
    void connect(const RigConfig& config);
    void disconnect();
    void set_ptt(bool on);
    void set_frequency(double hz);

    RadioState state() const;

private:
    struct Commands {
        std::uint64_t generation = 0; // changes with every connect/disconnect
        std::optional<RigConfig> config;
        bool ptt = false;
        std::optional<double> tune_hz;
        bool stop = false;
    };
    class Worker;

    void command(auto&& change);

    RigDriver& driver_;
    RadioTiming timing_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    Commands commands_;
    RadioState state_;
    std::thread thread_;
};

// The message for a radio that cannot be reached or has gone quiet.
std::string radio_error_message(const RigConfig& config, const std::string& error, bool was_connected,
                                std::chrono::milliseconds retry);

} // namespace zeb
