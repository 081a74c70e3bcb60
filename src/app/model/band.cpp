/*
 * Keeps the band decoder and the spot server in step with the settings and carries data between
 * them. follow creates, reconfigures or drops both; feed hands samples to the decoder, and
 * spots_step takes the calls it found, turns each Mark into a radio frequency and posts it. With
 * the decoder off, feed and spots_step do nothing.
 */
#include "app/model/band.h"

#include "app/model/messages.h"
#include "app/model/radio_control.h"
#include "radio/vfo_tuning.h"

namespace zeb {

double mark_rf_khz(double dial_khz, double mark, const DemodSettings& d, std::optional<bool> upper_sideband) {
    // With reverse, mark 2125 and shift 170 the tone is 2295 Hz, so a dial of 14080 kHz in upper
    // sideband gives 14082.295.
    const double tone = d.reverse ? mark + d.shift : mark; // the Mark tone's audio frequency
    const bool upper = upper_sideband.value_or(d.reverse);
    return upper ? dial_khz + tone / 1000 : dial_khz - tone / 1000;
}

std::optional<bool> radio_upper_sideband(const RadioControl& radio) {
    if (!radio.connected()) return std::nullopt;
    switch (sideband_of(radio.state().mode)) {
    case Sideband::Upper: return true;
    case Sideband::Lower: return false;
    case Sideband::None: break;
    }
    return std::nullopt;
}

Band::~Band() = default;

namespace {

BandConfig config_of(const Settings& s) {
    BandConfig c;
    c.demod = s.demod;
    c.demod.mark = 0; // not the channels' business: a retuned main receiver changes nothing
    c.decoder = s.decoder;
    c.codeset = s.codeset;
    c.uos = s.uos;
    c.my_call = s.my_call;
    return c;
}

} // namespace

void Band::follow(const Settings& s, Sockets* sockets, Messages& messages) {
    if (!s.band_decoder) {
        runner_.reset();
    } else {
        const BandConfig c = config_of(s);
        if (!runner_) {
            runner_ = std::make_unique<BandRunner>(c);
            config_ = c;
        } else if (!(c == config_)) {
            runner_->configure(c);
            config_ = c;
        }
    }
    follow_spots(s, sockets, messages);
}

void Band::follow_spots(const Settings& s, Sockets* sockets, Messages& messages) {
    const bool wanted = s.spot_server && s.band_decoder && sockets;
    if (!wanted || s.spot_port != spots_port_) {
        spots_.reset();
        // Switching the server off or changing the port also forgets the failure, which is how a
        // failed start gets another try.
        spots_failed_ = false;
        messages.clear(Topic::Spots);
        spots_port_ = s.spot_port;
    }
    if (!wanted) return;
    if (!spots_ && !spots_failed_) {
        auto started = SpotService::start(*sockets, s.spot_port, s.my_call);
        if (started) {
            spots_ = std::move(started.value());
            spots_call_ = s.my_call;
        } else {
            spots_failed_ = true;
            messages.error(Topic::Spots, "Server degli spot non avviato: " + started.error());
        }
    }
    if (spots_ && s.my_call != spots_call_) {
        spots_->set_call(s.my_call);
        spots_call_ = s.my_call;
    }
}

void Band::feed(std::span<const float> block) {
    if (runner_) runner_->feed(block);
}

void Band::spots_step(const Settings& s, std::optional<bool> upper) {
    if (!runner_) return;
    // Taken even without a server, so that calls heard while it is off are not posted late once it
    // starts.
    std::vector<BandCall> calls = runner_->take_calls();
    if (!spots_) return;
    for (const BandCall& c : calls)
        spots_->post({c.call, mark_rf_khz(s.dial_khz, c.mark, s.demod, upper), c.snr_db, s.demod.baud, c.cq});
}

std::shared_ptr<const BandSnapshot> Band::view() const {
    return runner_ ? runner_->snapshot() : nullptr;
}

} // namespace zeb
