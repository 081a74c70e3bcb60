#pragma once
// The radio as the frame sees it: the link's latest reading moves the dial,
// its PTT follows the transmission when the settings ask for it, and a click
// in the waterfall can move its VFO. Nothing here waits on the radio.
#include "radio/radio_link.h"

#include <memory>
#include <string>
#include <vector>

namespace zeb {

class Messages;
struct Settings;

// What one frame of the radio asks of the frame.
struct RadioStep {
    bool stop_tx = false; // the link dropped while the radio was keyed
};

class RadioControl {
public:
    // Without a driver (the command-line tool, most tests) no radio connects.
    explicit RadioControl(RigDriver* driver, RadioTiming timing = {});

    // Opens the radio the settings name; rig_model 0 closes it instead.
    void connect(const Settings& s);
    void disconnect();
    // The operator asked for a radio (and has not closed it since).
    bool active() const { return active_; }
    // The radio answers now: the dial is its frequency.
    bool connected() const { return state_.link == RadioLinkState::Connected; }
    const RadioState& state() const { return state_; }

    // Once a frame: the reading into `dial_khz`, the link's message, and the
    // PTT keyed while `keyed` (a transmission that keys through the radio).
    RadioStep step(Settings& s, bool keyed, Messages& messages);
    // Keys or releases at once, between frames (start and end of a transmission).
    void key(bool on);
    // The VFO moved so that the tone at `clicked_hz` lands on the Mark (or
    // with `space` on the Space); the message says why not.
    void tune_to(double clicked_hz, bool space, const Settings& s, Messages& messages);

    // Hamlib's models, read once when first asked for.
    const std::vector<RigModel>& models();

private:
    RigDriver* driver_;
    std::unique_ptr<RadioLink> link_;
    RadioState state_;
    std::uint64_t readings_seen_ = 0;
    std::string shown_; // the link's message in the message list
    bool active_ = false;
    bool keyed_ = false;
    bool up_while_keyed_ = false; // the radio answered during this transmission
    std::vector<RigModel> models_;
    bool models_read_ = false;
};

// "📻 14 083,50 USB": the radio's frequency in kHz with two decimals.
std::string radio_label(double freq_hz, const std::string& mode);

} // namespace zeb
