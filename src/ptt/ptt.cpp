/*
 * Keys a transmitter over a serial port: RTS, DTR or both carry PTT, while five-bit codes go to a
 * keyer thread that times the edges itself or writes bytes to the UART. Starting a keyer stops the
 * former one, then builds a fresh link and job and launches the thread. Sending queues a code and
 * moves forward an estimate of when the last character ends; the progress queries combine that
 * estimate with the link's backlog counter. The thread shares ownership of port and link, so it
 * can finish after this object has let go.
 */
#include "ptt/ptt.h"

#include "platform/ports/serial.h"
#include "ptt/keyers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <thread>

namespace zeb {
namespace {

using namespace std::chrono_literals;
using Duration = KeyerTiming::duration;

// Quiet time required after the estimated end of the last character. The UART keyer lowers the
// backlog as soon as it has written a byte, so a zero backlog alone does not mean the line is
// idle.
constexpr Duration drain_tail = 300ms;

Duration seconds(double s) { return std::chrono::round<Duration>(std::chrono::duration<double>(s)); }

// Sixteen bytes hold the ten digits of the largest value, so the conversion cannot run out of room
// and its error code needs no check.
std::string number_text(std::uint32_t n) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    return std::string(buf, r.ptr);
}

// The UART's rate: the nearest integer, 1 … 2³² − 1.
std::uint32_t uart_baud(double baud) {
    double r = std::round(baud);
    // The negated test also catches NaN, which fails every comparison; clamping before the cast
    // matters because converting an out-of-range double to an integer is undefined.
    if (!(r >= 1.0))
        r = 1.0;
    r = std::min(r, 4294967295.0);
    return static_cast<std::uint32_t>(r);
}

// PTT on both lines clashes with FSK on either of them; FSK on TxD clashes with none.
std::optional<Error> conflict(FskLine fsk, PttLine ptt) {
    if (fsk == FskLine::Rts && ptt != PttLine::Dtr)
        return Error{"la linea RTS non può fare sia PTT che FSK"};
    if (fsk == FskLine::Dtr && ptt != PttLine::Rts)
        return Error{"la linea DTR non può fare sia PTT che FSK"};
    return std::nullopt;
}

} // namespace

PttEnv system_ptt_env() {
    return PttEnv{
        open_serial_port,
        system_keyer_timing(),
        [](std::function<void()> body) { std::thread(std::move(body)).detach(); },
        list_ports,
    };
}

Result<Ptt> Ptt::open(const std::string& port, PttLine line, bool invert) {
    return open(port, line, invert, system_ptt_env());
}

Result<Ptt> Ptt::open(const std::string& port, PttLine line, bool invert, const PttEnv& env) {
    auto opened = env.open_port(port);
    if (!opened)
        return Error{port + ": " + opened.error()};
    return Ptt(std::shared_ptr<SerialPort>(std::move(opened).value()), line, invert, env);
}

// The system raised both lines when it opened the port: the line the PTT
// does not use goes to rest as well.
Ptt::Ptt(std::shared_ptr<SerialPort> port, PttLine line, bool invert, const PttEnv& env)
    : port_(std::move(port)), timing_(env.timing), start_thread_(env.start_thread), invert_(invert), line_(line) {
    if (line_ == PttLine::Rts)
        port_->set_dtr(false);
    if (line_ == PttLine::Dtr)
        port_->set_rts(false);
    set(false);
    busy_until_ = timing_->now();
}

// The source is left with a null port, which makes its destructor's release return at once.
Ptt::Ptt(Ptt&& other) noexcept
    : port_(std::move(other.port_)), timing_(std::move(other.timing_)),
      start_thread_(std::move(other.start_thread_)), link_(std::move(other.link_)),
      char_time_(other.char_time_), busy_until_(other.busy_until_), invert_(other.invert_), line_(other.line_) {}

Ptt& Ptt::operator=(Ptt&& other) noexcept {
    if (this != &other) {
        // The old keyer must be cancelled and the old lines put to rest while this object still
        // holds their port.
        release();
        port_ = std::move(other.port_);
        timing_ = std::move(other.timing_);
        start_thread_ = std::move(other.start_thread_);
        link_ = std::move(other.link_);
        char_time_ = other.char_time_;
        busy_until_ = other.busy_until_;
        invert_ = other.invert_;
        line_ = other.line_;
    }
    return *this;
}

Ptt::~Ptt() { release(); }

bool Ptt::release_and_wait(Duration limit) {
    // Taken before release drops the port, and weak so that this wait does not itself keep the
    // port open. The limit runs on the real clock, not on the injected timing.
    const std::weak_ptr<SerialPort> port = port_;
    release();
    // The keyer's thread holds the port until its line is at mark.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!port.expired() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    return port.expired();
}

void Ptt::release() {
    if (!port_)
        return;
    if (link_)
        link_->cancel.store(true);
    set(false);
    stop_keyer();
    port_.reset();
}

void Ptt::set(bool keyed) {
    // Inversion swaps the levels: keyed raises the line normally and clears it when inverted.
    const bool on = keyed != invert_;
    if (line_ != PttLine::Dtr)
        port_->set_rts(on);
    if (line_ != PttLine::Rts)
        port_->set_dtr(on);
}

std::optional<Error> Ptt::start_soft_fsk(double baud, double stop_bits, FskLine line, bool invert) {
    if (auto e = conflict(line, line_))
        return e;
    stop_keyer();
    // A rate of 1 or less, or NaN, counts as 1 baud, which keeps the division finite.
    const double bit = 1.0 / (baud > 1.0 ? baud : 1.0);
    auto link = std::make_shared<KeyerLink>();
    SoftKeyerJob job{port_, link, timing_, bit, stop_bits, line, invert};
    // Six is the start bit plus five data bits. At 45.45 baud with 1.5 stop bits a character lasts
    // 7.5 / 45.45 s, about 165 ms.
    return start_keyer([job] { run_soft_keyer(job); }, link, seconds((6.0 + stop_bits) * bit));
}

std::optional<Error> Ptt::start_fsk(double baud) {
    stop_keyer();
    const std::uint32_t b = uart_baud(baud);
    port_->purge(Purge::All);
    port_->set_write_timeout(20000ms);
    // Lines stay at the PTT's rest while the framing changes.
    double stop = 2.0;
    if (!port_->set_framing(b, StopBits::Two, invert_)) {
        stop = 1.5;
        if (!port_->set_framing(b, StopBits::OneAndHalf, invert_))
            return Error{"la porta non accetta " + number_text(b) +
                         " baud con 5 bit; serve un'interfaccia che supporti l'FSK (o usa l'audio)"};
    }
    // Uses the rounded rate and the stop length the port accepted: 45.45 baud becomes 45, and with
    // two stop bits a character takes 8 / 45 s, about 178 ms.
    const Duration char_time = seconds((stop + 6.0) / b);
    auto link = std::make_shared<KeyerLink>();
    UartKeyerJob job{port_, link, timing_, char_time};
    return start_keyer([job] { run_uart_keyer(job); }, link, char_time);
}

std::optional<Error> Ptt::start_keyer(std::function<void()> body, std::shared_ptr<KeyerLink> link,
                                      Duration char_time) {
    try {
        start_thread_(std::move(body));
    } catch (const std::system_error& e) {
        return Error{e.code().message()};
    } catch (const std::exception& e) {
        return Error{e.what()};
    }
    // Kept only once the thread has started, so after a failure there is no keyer and send_code
    // ignores its input. The thread may already be waiting on the channel by now.
    link_ = std::move(link);
    char_time_ = char_time;
    busy_until_ = timing_->now();
    return std::nullopt;
}

// The thread sees the channel closed and ends by itself.
void Ptt::stop_keyer() {
    if (!link_)
        return;
    // Cancel comes before close, otherwise the keyer would go on to send what is still queued.
    // Nothing is joined: the thread's job keeps the link alive until it ends.
    link_->cancel.store(true);
    link_->channel.close();
    link_.reset();
}

void Ptt::send_code(std::uint8_t code) {
    if (!link_)
        return;
    // Counted before it is queued, because the keyer may finish the code and subtract it before
    // send returns, and an unsigned counter would wrap below zero. A refused code is taken off
    // again.
    link_->backlog.fetch_add(1);
    if (!link_->channel.send(code & 0x1F)) {
        link_->backlog.fetch_sub(1);
        return;
    }
    // After an idle spell the estimate starts from now; otherwise characters add up. Three codes
    // sent together at 165 ms each end about 495 ms from now.
    busy_until_ = std::max(busy_until_, timing_->now()) + char_time_;
}

std::size_t Ptt::backlog() const { return link_ ? link_->backlog.load() : 0; }

double Ptt::char_time() const { return std::chrono::duration<double>(char_time_).count(); }

std::size_t Ptt::pending() const {
    if (!link_)
        return 0;
    const auto left = busy_until_ - timing_->now();
    std::size_t chars = 0;
    // Rounds up, so a character partly sent still counts: 200 ms left at 165 ms each gives 2.
    if (left > Duration::zero() && char_time_ > Duration::zero())
        chars = static_cast<std::size_t>((left.count() + char_time_.count() - 1) / char_time_.count());
    return std::max(link_->backlog.load(), chars);
}

bool Ptt::drained() const {
    if (!link_)
        return true;
    return link_->backlog.load() == 0 && timing_->now() - busy_until_ >= drain_tail;
}

// The keyer stays attached with its cancel flag set, so later codes are taken and dropped until a
// new keyer is started. PTT is left as it is.
void Ptt::abort() {
    if (link_)
        link_->cancel.store(true);
    port_->purge(Purge::Output);
}

std::string port_error_text(const std::string& port, const std::string& error) {
    return "Porta " + port + " non disponibile: " + error;
}

std::string keyer_error_text(const std::string& port, const std::string& error) {
    return "FSK non attivo su " + port + ": " + error;
}

std::vector<std::string> port_choices(std::vector<std::string> found, const std::optional<std::string>& saved) {
    if (saved && !saved->empty() && std::find(found.begin(), found.end(), *saved) == found.end())
        found.push_back(*saved);
    return found;
}

} // namespace zeb
