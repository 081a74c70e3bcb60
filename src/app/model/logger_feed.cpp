// Feeding the logger link from the frame.
#include "app/model/logger_feed.h"

#include "app/model/messages.h"
#include "settings/settings.h"

#include <cmath>

namespace zeb {

LoggerFeed::LoggerFeed(Sockets* net) : link_(net ? std::make_unique<LoggerLink>(*net) : nullptr) {}

void LoggerFeed::step(const Settings& s, const QsoEntry& qso, bool transmitting, Messages& messages) {
    if (!link_) return;
    link_->configure({s.udp_enabled, s.udp_address, s.udp_ttl});
    // `enabled_` still holds the previous frame's setting, so the message is cleared once, in the
    // frame where the link is switched off.
    if (enabled_ && !s.udp_enabled) messages.clear(Topic::Logger);
    enabled_ = s.udp_enabled;
    if (!enabled_) return;
    const double hz = std::round(s.dial_khz * 1000.0);
    wsjtx::Status st;
    // The range check keeps the cast defined: NaN, negative and too large values become 0, the
    // limit lying just under 2^64. A dial of 14083.5 kHz gives 14083500.
    st.dial_hz = hz > 0.0 && hz < 1.8e19 ? static_cast<std::uint64_t>(hz) : 0;
    st.dx_call = qso.call;
    st.report = qso.rst_sent;
    st.transmitting = transmitting;
    st.df_hz = s.demod.mark > 0.0 && s.demod.mark < 4e9 ? static_cast<std::uint32_t>(std::lround(s.demod.mark)) : 0;
    st.de_call = s.my_call;
    link_->status(st);
    if (auto e = link_->take_error()) messages.error(Topic::Logger, std::move(*e));
}

// Leaves `enabled_` alone, so the next step still notices a switch-off.
void LoggerFeed::logged(const QsoEntry& entry, const Settings& s) {
    if (!link_) return;
    link_->configure({s.udp_enabled, s.udp_address, s.udp_ttl}); // the settings as of this save
    link_->qso_logged(entry, s.my_call);
}

} // namespace zeb
