// Transmit control: starting and ending a transmission, the transmit step of
// the frame (modulator and playback queue, FSK keyer, loop test), the echo of
// what goes out, and the transmit box.
#include "app/model/rtty_app.h"

#include <algorithm>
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

void RttyApp::start_tx() {
    Transmitter& t = tx;
    if (t.transmitting) return;
    const TxPort mode = settings.tx_port;
    const bool fsk = !t.loop_test && mode != TxPort::Sound;
    const std::optional<std::string>& port = settings.ptt_port;
    if (fsk && !port) {
        messages.error(Topic::Port, "Per l'FSK scegli la porta COM in Impostazioni → Trasmissione");
        settings_window.open = true;
        settings_window.tab = SettingsTab::Transmit;
        return;
    }
    const bool audio = !t.loop_test && mode != TxPort::Com;
    if (audio && !t.output) {
        auto opened = platform.audio ? platform.audio->open_output(settings.output_device)
                                     : Result<std::unique_ptr<PlaybackStream>>(Error{"nessuna uscita audio"});
        if (!opened) {
            messages.error(Topic::Output, "Uscita audio non disponibile: " + opened.error());
            return;
        }
        messages.clear(Topic::Output);
        t.output = std::move(opened).value();
        t.pushed = 0;
    }
    if (!t.loop_test && port && !open_keying(*port, fsk)) return;
    if (fsk) {
        t.fsk_encoder = BaudotEncoder{}; // letters, unshift on space, US code set
        if (t.ptt) {
            t.ptt->send_code(LTRS);
            t.ptt->send_code(LTRS);
        }
    }
    t.transmitting = true;
    t.rx_when_done = false;
    t.mode = mode;
    t.setup_modulator(settings.demod);
    if (!rx_text.lines.back().empty()) new_line(rx_text.lines);
}

bool RttyApp::open_keying(const std::string& port, bool fsk) {
    auto opened = platform.keying
                      ? Ptt::open(port, settings.ptt_line, settings.ptt_invert, *platform.keying)
                      : Result<Ptt>(Error{port + ": nessuna porta seriale su questo sistema"});
    if (!opened) {
        messages.error(Topic::Port, port_error_text(port, opened.error()));
        return !fsk; // AFSK goes on without PTT
    }
    Ptt ptt = std::move(opened).value();
    if (fsk) {
        const double baud = settings.demod.baud;
        const std::optional<Error> failed =
            settings.fsk_method == FskMethod::Uart
                ? ptt.start_fsk(baud)
                : ptt.start_soft_fsk(baud, 1.5, settings.fsk_line, settings.fsk_invert);
        if (failed) {
            messages.error(Topic::Port, keyer_error_text(port, failed->text));
            return false; // the port closes with `ptt`
        }
    }
    messages.clear(Topic::Port);
    ptt.set(true);
    tx.ptt.emplace(std::move(ptt));
    return true;
}

void RttyApp::stop_tx() {
    Transmitter& t = tx;
    t.transmitting = false;
    t.rx_when_done = false;
    t.tx_queue.clear();
    if (t.output) t.output->clear();
    if (t.ptt) {
        Ptt ptt = std::move(*t.ptt);
        t.ptt.reset();
        if (!ptt.drained()) ptt.abort();
        ptt.set(false);
    } // destroying it stops the keyer and closes the port
    if (!rx_text.lines.back().empty()) new_line(rx_text.lines);
}

void RttyApp::send_fsk_char(char32_t c) {
    Transmitter& t = tx;
    t.fsk_codes.clear();
    t.fsk_encoder.encode(c, t.fsk_codes);
    if (!t.ptt) return;
    for (std::uint8_t code : t.fsk_codes) t.ptt->send_code(code);
}

void RttyApp::echo_tx(char32_t c) {
    if (c == U'\n') {
        new_line(rx_text.lines);
        return;
    }
    if (c >= U'a' && c <= U'z') c = c - U'a' + U'A';
    std::string utf8;
    append_utf8(utf8, c);
    push_text(rx_text.lines, Kind::Tx, utf8);
}

// ---- the transmit step ----

void RttyApp::transmit_step(double dt) {
    Transmitter& t = tx;
    t.tx_frame_samples.clear();
    t.looped = false;
    if (!t.transmitting) return;
    t.follow(settings);
    const bool fsk = !t.loop_test && t.ptt && t.ptt->has_keyer();
    if (!t.loop_test && t.mode == TxPort::Com) {
        feed_keyer();
    } else {
        std::size_t n = PLAYBACK_TARGET;
        if (t.loop_test) {
            n = dt > 0 ? static_cast<std::size_t>(std::floor(SAMPLE_RATE * std::min(dt, MAX_DT))) : 0;
        } else if (t.output) {
            const std::size_t queued = t.output->queued();
            n = queued < PLAYBACK_TARGET ? PLAYBACK_TARGET - queued : 0;
        }
        feed_audio(n, fsk);
        if (t.loop_test) {
            t.looped = true; // the receive step decodes them, nothing is played
        } else if (t.output && !t.tx_frame_samples.empty()) {
            t.output->push(t.tx_frame_samples);
            t.pushed += t.tx_frame_samples.size();
        }
    }
    end_of_text_test(fsk);
}

// Characters go to the keyer while fewer than two codes are in flight.
void RttyApp::feed_keyer() {
    Transmitter& t = tx;
    if (!t.ptt) return;
    while (t.ptt->pending() < IN_FLIGHT_BELOW && !t.tx_queue.empty()) {
        const char32_t c = t.tx_queue.front();
        t.tx_queue.pop_front();
        send_fsk_char(c);
        echo_tx(c);
    }
    if (t.tx_queue.empty() && t.ptt->pending() == 0 && settings.diddle && !t.rx_when_done) {
        t.ptt->send_code(LTRS);
        t.fsk_encoder.figures = false;
    }
}

// Up to n samples; the next character enters whenever the modulator has
// room for one. Once the text that <RX> closes has been made, nothing more
// is: the transmission is not to go on with idle signal.
void RttyApp::feed_audio(std::size_t n, bool fsk) {
    Transmitter& t = tx;
    const float level = settings.tx_level;
    for (std::size_t i = 0; i < n && !t.at_text_end(); ++i) {
        if (t.tx_mod.bits.size() < REFILL_BELOW && !t.tx_queue.empty()) {
            const char32_t c = t.tx_queue.front();
            t.tx_queue.pop_front();
            t.queue_char(c);
            if (fsk) send_fsk_char(c);
            echo_tx(c);
        }
        t.tx_frame_samples.push_back(t.next_sample(level));
    }
}

void RttyApp::end_of_text_test(bool fsk) {
    Transmitter& t = tx;
    if (!t.transmitting || !t.rx_when_done || !t.tx_queue.empty()) return;
    if (t.loop_test) {
        // Its last stop element made and decoded this frame, not cut short.
        if (!t.text_pending) stop_tx();
    } else if (t.mode == TxPort::Com) {
        if (!t.ptt || t.ptt->drained()) stop_tx();
    } else if (t.text_heard() && (!fsk || t.ptt->drained())) {
        stop_tx();
    }
}

// ---- the transmit box ----

void RttyApp::send_tx_text() {
    const std::string text = std::exchange(tx.tx_text, {});
    if (white_space_only(text)) return;
    if (!tx.transmitting) start_tx();
    if (!tx.transmitting) return;
    for (std::size_t pos = 0; pos < text.size();) tx.tx_queue.push_back(utf8_next(text, pos));
}

void RttyApp::paste_clipboard() {
    std::optional<std::string> text;
    if (platform.clipboard) text = platform.clipboard->get_text();
    if (!text || text->empty()) {
        messages.set(Topic::Action, "Gli appunti non contengono testo");
        return;
    }
    tx.tx_text += *text;
    messages.set(Topic::Action, "Testo incollato nella casella di trasmissione");
}

} // namespace zeb
