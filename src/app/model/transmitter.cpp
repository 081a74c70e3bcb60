// Transmit control: starting and ending a transmission, the transmit step of
// the frame (modulator and playback queue, FSK keyer, loop test), and the
// transmit box.
#include "app/model/transmitter.h"

#include "app/model/messages.h"
#include "platform/ports/platform.h"
#include "settings/settings.h"
#include "util/utf8.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace zeb {

namespace {

constexpr std::size_t PLAYBACK_TARGET = 3858; // 0.35 s queued for the sound card
constexpr std::size_t REFILL_BELOW = 7;        // modulator elements: less than one character
constexpr std::size_t IN_FLIGHT_BELOW = 2;     // FSK codes
constexpr double MAX_DT = 0.5;

bool white_space_only(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    });
}

} // namespace

// ---- the Transmitter's own part ----

void Transmitter::setup_modulator(const DemodSettings& d) {
    tx_mod.bits.clear();
    tx_mod.level.reset();
    tx_mod.phase = 0;
    tx_mod.remaining = 0;
    tx_mod.mark = d.mark;
    tx_mod.shift = d.shift;
    tx_mod.baud = d.baud;
    tx_mod.stop_bits = 1.5;
    tx_mod.reverse = false;
    tx_mod.encoder = BaudotEncoder{}; // letters, unshift on space, US code set
    tx_mod.diddle = true;
    tx_mod.start();
    produced = 0;
    text_end = 0;
    text_pending = true; // "<TX><RX>" alone sends the lead-in and ends
    start_at = pushed;
}

void Transmitter::follow(const Settings& s) {
    tx_mod.mark = s.demod.mark;
    tx_mod.shift = s.demod.shift;
    tx_mod.baud = s.demod.baud;
    tx_mod.stop_bits = s.demod.stop_bits;
    tx_mod.reverse = s.demod.reverse;
    tx_mod.diddle = s.diddle;
    tx_mod.encoder.codeset = s.codeset;
    tx_mod.encoder.uos = s.uos;
    fsk_encoder.codeset = s.codeset;
    fsk_encoder.uos = s.uos;
}

void Transmitter::queue_char(char32_t c) {
    std::string utf8; // one character: stays in the string's own room
    append_utf8(utf8, c);
    const std::size_t before = tx_mod.bits.size();
    tx_mod.queue_text(utf8);
    // An unsendable character adds nothing and moves no end.
    if (tx_mod.bits.size() > before) text_pending = true;
}

float Transmitter::next_sample(float level) {
    const double s = tx_mod.next();
    ++produced;
    // Text enters only while the queue is short, so it runs back to back:
    // the queue running dry is the end of the last stop element queued.
    if (text_pending && tx_mod.bits.empty() && !tx_mod.level) {
        text_pending = false;
        text_end = produced;
    }
    return static_cast<float>(s * static_cast<double>(level));
}

bool Transmitter::text_heard() const {
    return !text_pending && (!output || output->played() >= start_at + text_end);
}

// ---- start and end ----

TxStart Transmitter::start_tx(const Settings& s, AudioHost* audio, const PttEnv* keying, Messages& messages) {
    if (transmitting) return TxStart::Refused;
    without_ptt = false;
    const TxPort port_mode = s.tx_port;
    const bool fsk = !loop_test && port_mode != TxPort::Sound;
    const std::optional<std::string>& port = s.ptt_port;
    if (fsk && !port) {
        messages.error(Topic::Port, "Per l'FSK scegli la porta COM in Impostazioni → Trasmissione");
        return TxStart::NeedsPort;
    }
    const bool sound = !loop_test && port_mode != TxPort::Com;
    if (sound && !output) {
        auto opened = audio ? audio->open_output(s.output_device)
                            : Result<std::unique_ptr<PlaybackStream>>(Error{"nessuna uscita audio"});
        if (!opened) {
            messages.error(Topic::Output, "Uscita audio non disponibile: " + opened.error());
            return TxStart::Refused;
        }
        messages.clear(Topic::Output);
        output = std::move(opened).value();
        pushed = 0;
    }
    // Keyed through the radio, an AFSK transmission needs no port at all.
    const bool needs_port = fsk || !s.ptt_via_rig;
    if (!loop_test && port && needs_port && !open_keying(s, *port, fsk, keying, messages)) return TxStart::Refused;
    if (!port) messages.clear(Topic::Port); // no port in use: nothing of it to report
    if (fsk) {
        fsk_encoder = BaudotEncoder{}; // letters, unshift on space, US code set
        if (ptt) {
            ptt->send_code(LTRS);
            ptt->send_code(LTRS);
        }
    }
    transmitting = true;
    rx_when_done = false;
    mode = port_mode;
    setup_modulator(s.demod);
    return TxStart::Started;
}

bool Transmitter::open_keying(const Settings& s, const std::string& port, bool fsk, const PttEnv* keying,
                              Messages& messages) {
    auto opened = keying ? Ptt::open(port, s.ptt_line, s.ptt_invert, *keying)
                         : Result<Ptt>(Error{port + ": nessuna porta seriale su questo sistema"});
    if (!opened) {
        messages.error(Topic::Port, port_error_text(port, opened.error()));
        without_ptt = !fsk;
        return !fsk; // AFSK goes on without PTT
    }
    Ptt p = std::move(opened).value();
    if (fsk) {
        const double baud = s.demod.baud;
        const std::optional<Error> failed = s.fsk_method == FskMethod::Uart
                                                ? p.start_fsk(baud)
                                                : p.start_soft_fsk(baud, 1.5, s.fsk_line, s.fsk_invert);
        if (failed) {
            messages.error(Topic::Port, keyer_error_text(port, failed->text));
            return false; // the port closes with `p`
        }
    }
    messages.clear(Topic::Port);
    if (!s.ptt_via_rig) p.set(true); // else the radio keys and the port's PTT line stays at rest
    ptt.emplace(std::move(p));
    return true;
}

void Transmitter::stop_tx(bool at_exit) {
    transmitting = false;
    rx_when_done = false;
    tx_queue.clear();
    if (output) output->clear();
    if (ptt) {
        Ptt p = std::move(*ptt);
        ptt.reset();
        if (!p.drained()) p.abort();
        p.set(false);
        if (at_exit) (void)p.release_and_wait(std::chrono::seconds(1));
    } // destroying it stops the keyer and closes the port
}

bool Transmitter::port_choice_changed(const Settings& s) {
    PortChoice now{s.tx_port, s.ptt_port, s.ptt_line, s.fsk_line, s.fsk_method};
    if (port_seen_ && now == *port_seen_) return false;
    const bool first = !port_seen_;
    port_seen_ = std::move(now);
    return !first;
}

void Transmitter::send_fsk_char(char32_t c) {
    fsk_codes.clear();
    fsk_encoder.encode(c, fsk_codes);
    if (!ptt) return;
    for (std::uint8_t code : fsk_codes) ptt->send_code(code);
}

// ---- the transmit step ----

TxStep Transmitter::step(double dt, const Settings& s) {
    frame_.clear();
    echoed_.clear();
    // A playback stream that died (its server gone, the device unplugged)
    // keys nothing more: the transmission ends, and the stream goes, so that
    // the next transmission opens the device again.
    if (output) {
        if (const auto why = output->failure()) {
            TxStep lost;
            lost.ended = transmitting;
            lost.failed = "Uscita audio interrotta: " + *why + (transmitting ? " (trasmissione fermata)" : "");
            stop_tx();
            output.reset();
            return lost;
        }
    }
    if (!transmitting) return {};
    follow(s);
    const bool looped = loop_test;
    const bool fsk = !loop_test && ptt && ptt->has_keyer();
    if (!loop_test && mode == TxPort::Com) {
        feed_keyer(s.diddle);
    } else {
        std::size_t n = PLAYBACK_TARGET;
        if (loop_test) {
            n = dt > 0 ? static_cast<std::size_t>(std::floor(SAMPLE_RATE * std::min(dt, MAX_DT))) : 0;
        } else if (output) {
            const std::size_t queued = output->queued();
            n = queued < PLAYBACK_TARGET ? PLAYBACK_TARGET - queued : 0;
        }
        feed_audio(n, fsk, s.tx_level);
        if (!loop_test && output && !frame_.empty()) { // the loop test plays nothing
            output->push(frame_);
            pushed += frame_.size();
        }
    }
    const bool ended = end_of_text(fsk);
    if (ended) stop_tx();
    return TxStep{frame_, looped, echoed_, ended, {}};
}

// Characters go to the keyer while fewer than two codes are in flight.
void Transmitter::feed_keyer(bool diddle) {
    if (!ptt) return;
    while (ptt->pending() < IN_FLIGHT_BELOW && !tx_queue.empty()) {
        const char32_t c = tx_queue.front();
        tx_queue.pop_front();
        send_fsk_char(c);
        echoed_.push_back(c);
    }
    if (tx_queue.empty() && ptt->pending() == 0 && diddle && !rx_when_done) {
        ptt->send_code(LTRS);
        fsk_encoder.figures = false;
    }
}

// Up to n samples; the next character enters whenever the modulator has
// room for one. Once the text that <RX> closes has been made, nothing more
// is: the transmission is not to go on with idle signal.
void Transmitter::feed_audio(std::size_t n, bool fsk, float level) {
    for (std::size_t i = 0; i < n && !at_text_end(); ++i) {
        if (tx_mod.bits.size() < REFILL_BELOW && !tx_queue.empty()) {
            const char32_t c = tx_queue.front();
            tx_queue.pop_front();
            queue_char(c);
            if (fsk) send_fsk_char(c);
            echoed_.push_back(c);
        }
        frame_.push_back(next_sample(level));
    }
}

bool Transmitter::end_of_text(bool fsk) const {
    if (!transmitting || !rx_when_done || !tx_queue.empty()) return false;
    // The loop test: its last stop element made and decoded this frame, not cut short.
    if (loop_test) return !text_pending;
    if (mode == TxPort::Com) return !ptt || ptt->drained();
    return text_heard() && (!fsk || ptt->drained());
}

// ---- the transmit box ----

bool Transmitter::queue_text(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        if (tx_queue.size() >= TX_TEXT_MAX) return false;
        tx_queue.push_back(utf8_next(text, pos));
    }
    return true;
}

bool Transmitter::take_box_text(std::string& text) {
    text = std::exchange(tx_text, {});
    return !white_space_only(text);
}

void Transmitter::paste_clipboard(Clipboard* clipboard, Messages& messages) {
    std::optional<std::string> text;
    if (clipboard) text = clipboard->get_text();
    if (!text || text->empty()) {
        messages.set(Topic::Action, "Gli appunti non contengono testo");
        return;
    }
    tx_text += *text;
    messages.set(Topic::Action, "Testo incollato nella casella di trasmissione");
}

} // namespace zeb
