#pragma once
// The logger link as the frame feeds it: the settings and the station's
// state every frame (only changes go out), every saved QSO, and its errors
// into the message list. Sending never holds up the frame or the log.
#include "network/logger_link.h"

#include <memory>

namespace zeb {

class Messages;
struct Settings;

class LoggerFeed {
public:
    // Without a network (the command-line tool, most tests) nothing is sent.
    explicit LoggerFeed(Sockets* net);

    void step(const Settings& s, const QsoEntry& qso, bool transmitting, Messages& messages);
    void logged(const QsoEntry& entry, const Settings& s);
    // Datagrams handed to the system so far.
    std::uint64_t sent() const { return link_ ? link_->sent() : 0; }

private:
    std::unique_ptr<LoggerLink> link_;
    bool enabled_ = false;
};

} // namespace zeb
