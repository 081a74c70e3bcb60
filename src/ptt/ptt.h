#pragma once
// PTT on RTS/DTR and FSK keying on a serial port, for the length of one
// transmission. Used on the GUI thread only; each keyer has a thread of its own.
#include "ptt/keyer_timing.h"
#include "ptt/keying.h"
#include "platform/ports/serial_port.h"
#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zeb {

struct KeyerLink;

// Runs a keyer body on a new detached thread; throws std::system_error
// when the system has none to give.
using ThreadStarter = std::function<void(std::function<void()>)>;

// What a Ptt takes from the machine; tests replace any of it.
struct PttEnv {
    SerialOpener open_port;
    std::shared_ptr<KeyerTiming> timing;
    ThreadStarter start_thread;
    // The serial ports the system has, found without opening any.
    std::function<std::vector<std::string>()> list_ports;
};

PttEnv system_ptt_env();

class Ptt {
public:
    using time_point = KeyerTiming::time_point;

    // PTT released, no keyer. The error is "{port}: {system error}".
    static Result<Ptt> open(const std::string& port, PttLine line, bool invert);
    static Result<Ptt> open(const std::string& port, PttLine line, bool invert, const PttEnv& env);

    Ptt(Ptt&& other) noexcept;
    Ptt& operator=(Ptt&& other) noexcept;
    Ptt(const Ptt&) = delete;
    Ptt& operator=(const Ptt&) = delete;
    // Stops the keyer at its next edge and leaves every line at rest.
    ~Ptt();
    // The same, and waits (at most `limit`) until the keyer has put its line
    // at rest and let go of the port: at the program's exit, after which no
    // thread is left to do it. Whether it had.
    bool release_and_wait(KeyerTiming::duration limit);

    void set(bool keyed);
    std::optional<Error> start_fsk(double baud);
    std::optional<Error> start_soft_fsk(double baud, double stop_bits, FskLine line, bool invert);
    void send_code(std::uint8_t code);
    std::size_t pending() const;
    bool drained() const;
    void abort();

    bool has_keyer() const { return link_ != nullptr; }
    std::size_t backlog() const;
    time_point busy_until() const { return busy_until_; }
    double char_time() const;

private:
    Ptt(std::shared_ptr<SerialPort> port, PttLine line, bool invert, const PttEnv& env);
    std::optional<Error> start_keyer(std::function<void()> body, std::shared_ptr<KeyerLink> link,
                                     KeyerTiming::duration char_time);
    void stop_keyer();
    void release();

    std::shared_ptr<SerialPort> port_;
    std::shared_ptr<KeyerTiming> timing_;
    ThreadStarter start_thread_;
    std::shared_ptr<KeyerLink> link_;
    KeyerTiming::duration char_time_{};
    time_point busy_until_{};
    bool invert_ = false;
    PttLine line_ = PttLine::Rts;
};

// The operator's messages around the keying errors.
std::string port_error_text(const std::string& port, const std::string& error);
std::string keyer_error_text(const std::string& port, const std::string& error);

// The port list offered to the operator: the ports found, and a saved port
// that is not among them (unplugged now, or named by hand) so it stays usable.
std::vector<std::string> port_choices(std::vector<std::string> found, const std::optional<std::string>& saved);

} // namespace zeb
