#pragma once
// The two keyer threads' bodies. Each shares with the GUI thread only the
// link (channel, backlog counter, cancel flag) and the port.
#include "ptt/channel.h"
#include "ptt/keyer_timing.h"
#include "ptt/keying.h"
#include "platform/ports/serial_port.h"

#include <atomic>
#include <cstddef>
#include <memory>

namespace zeb {

struct KeyerLink {
    CodeChannel channel;
    std::atomic<std::size_t> backlog{0}; // codes handed over and not yet finished
    std::atomic<bool> cancel{false};     // drop whatever is left
};

struct SoftKeyerJob {
    std::shared_ptr<SerialPort> port;
    std::shared_ptr<KeyerLink> link;
    std::shared_ptr<KeyerTiming> timing;
    double bit_seconds = 1.0 / 45.45;
    double stop_bits = 1.5;
    FskLine line = FskLine::TxD;
    bool invert = false;
};

struct UartKeyerJob {
    std::shared_ptr<SerialPort> port;
    std::shared_ptr<KeyerLink> link;
    std::shared_ptr<KeyerTiming> timing;
    KeyerTiming::duration char_time{};
};

// Both run until the channel is closed and empty.
void run_soft_keyer(const SoftKeyerJob& job);
void run_uart_keyer(const UartKeyerJob& job);

} // namespace zeb
