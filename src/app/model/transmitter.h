#pragma once
// The transmit side: what is queued, the modulator and keyer, the output
// stream and the loop test, and how the transmitted text is followed to the
// sample where it ends. Its operations start and end a transmission and run
// one frame of it; what the frame must do with the result (echo the
// characters, decode the loop test's samples) is given back.
#include "audio/audio.h"
#include "dsp/modulator.h"
#include "ptt/keying.h"
#include "ptt/ptt.h"
#include "settings/macros.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

class Clipboard;
class Messages;
struct DemodSettings;
struct Settings;

// Shown when text meant for the transmission did not all fit (TX_TEXT_MAX).
inline constexpr const char* TX_TEXT_CUT = "Testo da trasmettere tagliato: al massimo 10000 caratteri in coda";

// How a start went.
enum class TxStart {
    Started,
    Refused,   // a message says why
    NeedsPort, // FSK without a serial port: the transmit settings are where to choose one
};

// What one frame of a transmission did.
struct TxStep {
    std::span<const float> samples; // made this frame: played, or in the loop test decoded
    bool looped = false;            // the loop test: the receiver is to decode `samples`
    std::u32string_view echoed;     // the characters that went out, in order
    bool ended = false;             // the text to <RX> has gone out: the transmission is over
    std::string failed;             // the output device stopped playing: why (PTT released, the
                                    // transmission over, the device to be opened again next time)
};

struct Transmitter {
    Modulator tx_mod;
    std::deque<char32_t> tx_queue; // characters still to send
    std::string tx_text;           // the transmit box
    // The box's text as the box itself last left it: a change made from
    // elsewhere (a macro key, while the operator types) is shown in it.
    std::string box_seen;
    BaudotEncoder fsk_encoder;
    std::unique_ptr<PlaybackStream> output;
    std::optional<Ptt> ptt; // the serial port, while a transmission has one
    bool transmitting = false;
    bool rx_when_done = false; // back to receive once the queue is sent
    bool without_ptt = false;  // AFSK on the air although the port for PTT did not open
    bool loop_test = false;    // the own transmission is decoded, without a radio
    // Where this transmission goes, as it was when it started: the port is
    // opened (or not) for that choice, whatever the settings say meanwhile.
    TxPort mode = TxPort::Sound;
    // Following the text to its end. Counts are samples.
    std::uint64_t produced = 0; // made since the transmission began
    std::uint64_t pushed = 0;   // pushed to `output` since it was opened
    std::uint64_t start_at = 0; // `pushed` when the transmission began
    std::uint64_t text_end = 0; // `produced` when the last text queued had all been made
    bool text_pending = false;  // text in the modulator whose end has not been made yet
    std::vector<std::uint8_t> fsk_codes; // reused by send_fsk_char

    // Opens what the transmission needs (output device, serial port and
    // keyer, as `s` says and the loop test allows) and starts it.
    TxStart start_tx(const Settings& s, AudioHost* audio, const PttEnv* keying, Messages& messages);
    // Ends it at once: the queue, the played audio and the keyer are dropped, PTT released.
    // `at_exit`: waits until the keyer's line is at rest too (at most a second).
    void stop_tx(bool at_exit = false);
    // One frame of `dt` seconds: characters to the modulator or the keyer,
    // samples to the output device; ends the transmission once the text to
    // <RX> has been sent. The result holds until the next step.
    TxStep step(double dt, const Settings& s);
    // Text onto `tx_queue`, which holds at most TX_TEXT_MAX characters;
    // false when the rest did not fit and was left out.
    bool queue_text(std::string_view text);
    // The transmit box's text leaves it for the queue; white space alone is
    // dropped. False when nothing is to be sent.
    bool take_box_text(std::string& text);
    // The clipboard's text appended to the box.
    void paste_clipboard(Clipboard* clipboard, Messages& messages);
    // Whether the port's settings differ from the last call's: a message
    // about the port then speaks of a choice no longer made.
    bool port_choice_changed(const Settings& s);
    // One character as FSK codes to the keyer (the shift follows without one).
    void send_fsk_char(char32_t c);

    // A fresh modulator with the two LTRS of the lead-in, which count as text.
    void setup_modulator(const DemodSettings& d);
    // Every transmit frame: tones and timing follow the receive tuning.
    void follow(const Settings& s);
    // One character into the modulator.
    void queue_char(char32_t c);
    // The next sample, scaled, noting when the queued text has been made.
    float next_sample(float level);
    // The text that was asked for, to its last stop element, has been made,
    // and <RX> asked to end there: nothing more needs to be made.
    bool at_text_end() const { return rx_when_done && tx_queue.empty() && !text_pending; }
    // The device has played the text's last sample (or there is no device).
    bool text_heard() const;

private:
    bool open_keying(const Settings& s, const std::string& port, bool fsk, const PttEnv* keying, Messages& messages);
    void feed_keyer(bool diddle);
    void feed_audio(std::size_t n, bool fsk, float level);
    bool end_of_text(bool fsk) const;

    struct PortChoice {
        TxPort mode = TxPort::Sound;
        std::optional<std::string> port;
        PttLine line = PttLine::Rts;
        FskLine fsk_line = FskLine::TxD;
        FskMethod method = FskMethod::Software;
        bool operator==(const PortChoice&) const = default;
    };
    std::optional<PortChoice> port_seen_;
    std::vector<float> frame_;   // this frame's samples
    std::u32string echoed_;      // this frame's characters
};

} // namespace zeb
