// The radio's side of the frame.
#include "app/model/radio_control.h"

#include "app/model/messages.h"
#include "radio/vfo_tuning.h"
#include "settings/settings.h"

#include <cmath>

namespace zeb {

RadioControl::RadioControl(RigDriver* driver, RadioTiming timing)
    : driver_(driver), link_(driver ? std::make_unique<RadioLink>(*driver, timing) : nullptr) {}

void RadioControl::connect(const Settings& s) {
    if (!link_) return;
    if (s.rig_model == 0) return disconnect();
    link_->connect({s.rig_model, s.rig_port, s.rig_baud});
    active_ = true;
    // Forgets the previous radio's frequency and message, and shows the link as connecting without
    // waiting for the next step to read its state.
    state_ = {};
    state_.link = RadioLinkState::Connecting;
}

// The emptied state has no message, so the next step sees a difference from `shown_` and clears
// the one on display.
void RadioControl::disconnect() {
    if (link_) link_->disconnect();
    active_ = false;
    state_ = {};
}

RadioStep RadioControl::step(Settings& s, bool keyed, Messages& messages) {
    RadioStep out;
    if (!link_) return out;
    if (active_) state_ = link_->state();
    // The link's message while it is down; gone with the link or the radio.
    if (state_.message != shown_) {
        shown_ = state_.message;
        if (shown_.empty())
            messages.clear(Topic::Radio);
        else
            messages.error(Topic::Radio, shown_);
    }
    // Placed after the message handling, so that a disconnect still removes the old message.
    if (!active_) return out;
    // Each reading moves the dial once. Between readings a dial changed elsewhere is left alone.
    // 14083500 Hz becomes 14083.5 kHz.
    if (connected() && state_.readings != readings_seen_ && state_.freq_hz) {
        readings_seen_ = state_.readings;
        s.dial_khz = *state_.freq_hz / 1000.0;
    }
    if (keyed != keyed_) key(keyed);
    if (keyed && connected()) up_while_keyed_ = true;
    // Asks for the stop once, and only if the radio had answered during this transmission; one
    // keyed with the link down throughout is not stopped from here.
    if (keyed && up_while_keyed_ && !connected()) {
        out.stop_tx = true;
        up_while_keyed_ = false;
    }
    return out;
}

// Records the state even without a link, so that step does not key again for a change already made
// here.
void RadioControl::key(bool on) {
    keyed_ = on;
    up_while_keyed_ = on && connected();
    if (link_ && active_) link_->set_ptt(on);
}

void RadioControl::tune_to(double clicked_hz, bool space, const Settings& s, Messages& messages) {
    if (!link_ || !connected() || !state_.freq_hz) {
        messages.error(Topic::Radio, "Nessuna radio collegata: Ctrl+clic sintonizza la radio (Impostazioni → Radio)");
        return;
    }
    // The Space lies above the Mark by the shift: 2125 and 170 give 2295 Hz.
    const double target = space ? s.demod.mark + s.demod.shift : s.demod.mark;
    const auto vfo = tuned_vfo(*state_.freq_hz, state_.mode, clicked_hz, target, s.rig_flip_sideband);
    if (!vfo) {
        messages.error(Topic::Radio, vfo.error());
        return;
    }
    const double hz = std::round(vfo.value());
    link_->set_frequency(hz);
    messages.clear(Topic::Radio);
}

const std::vector<RigModel>& RadioControl::models() {
    if (!models_read_ && driver_) models_ = driver_->models();
    // A flag rather than a test for an empty list, so a driver that knows no models is not asked
    // again.
    models_read_ = true;
    return models_;
}

std::string radio_label(double freq_hz, const std::string& mode) {
    // Hundredths of a kHz, grouped by thousands with a space, a decimal comma.
    const double centi = std::round(freq_hz / 10.0);
    // Written as a negation to catch NaN too; the upper limit keeps the cast below in range.
    if (!(centi >= 0.0) || centi > 1e15) return "📻 — " + mode;
    auto n = static_cast<unsigned long long>(centi);
    const unsigned long long frac = n % 100;
    n /= 100;
    std::string whole = std::to_string(n);
    // Grouped by appending, not insert(): GCC 12 at -O3 warns falsely (-Wrestrict) on insert.
    std::string grouped;
    // A space goes in wherever the digits left are a multiple of three: "14083" splits before its
    // third digit, giving "14 083". With 14083500 Hz the remainder is 50, hence "14 083,50".
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ' ';
        grouped += whole[i];
    }
    whole = grouped;
    std::string label = "📻 " + whole + "," + (frac < 10 ? "0" : "") + std::to_string(frac);
    if (!mode.empty()) label += " " + mode;
    return label;
}

} // namespace zeb
