#pragma once
// The band part beside the receiver: the band decoder on its thread, fed
// with the frame's received samples, and the spot server for loggers on its
// own. The frame only hands samples over and reads snapshots.
#include "band/band_runner.h"
#include "network/spot_service.h"
#include "settings/settings.h"

#include <memory>
#include <optional>
#include <span>
#include <string>

namespace zeb {

class Messages;
class RadioControl;
class Sockets;

// The radio frequency of the channel's Mark in kHz: in upper sideband the
// dial plus the Mark tone, in lower the dial minus it. Without a radio to
// say, normal polarity is lower sideband and `reverse` upper.
double mark_rf_khz(double dial_khz, double mark, const DemodSettings& d, std::optional<bool> upper_sideband = {});
// The connected radio's sideband (true: upper), none without a radio or in
// a mode without one.
std::optional<bool> radio_upper_sideband(const RadioControl& radio);

struct BandWindow {
    bool open = false;
    // What the list asked for, done once it is drawn.
    struct Requests {
        std::optional<double> tune; // the main receiver's Mark
        std::optional<std::string> call; // into the QSO
    };
};

class Band {
public:
    Band() = default;
    ~Band();
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    // Starts, retunes or stops the decoder and the spot server as the
    // settings say; the spot server's failure is a message.
    void follow(const Settings& s, Sockets* sockets, Messages& messages);
    void feed(std::span<const float> block);
    // The calls heard since the last frame, as spots (the server drops
    // repeats); `upper` as for mark_rf_khz.
    void spots_step(const Settings& s, std::optional<bool> upper = {});
    bool on() const { return runner_ != nullptr; }
    bool spotting() const { return spots_ != nullptr; }
    std::uint16_t spot_port() const { return spots_ ? spots_->port() : 0; }
    // Nothing while off.
    std::shared_ptr<const BandSnapshot> view() const;
    // Until the samples fed so far are decoded (the end of a file, tests);
    // false on timeout.
    bool settle(double timeout_s) { return !runner_ || runner_->wait_idle(timeout_s); }

    BandWindow window;

private:
    void follow_spots(const Settings& s, Sockets* sockets, Messages& messages);
    std::unique_ptr<BandRunner> runner_;
    BandConfig config_;
    std::unique_ptr<SpotService> spots_;
    std::uint16_t spots_port_ = 0;
    std::string spots_call_;
    bool spots_failed_ = false; // for this port: not tried again every frame
};

} // namespace zeb
