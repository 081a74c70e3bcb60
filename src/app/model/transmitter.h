#pragma once
// The transmit side: what is queued, the modulator and keyer, the output
// stream and the loop test, and how the transmitted text is followed to the
// sample where it ends.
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
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

struct DemodSettings;
struct Settings;

// Shown when text meant for the transmission did not all fit (TX_TEXT_MAX).
inline constexpr const char* TX_TEXT_CUT = "Testo da trasmettere tagliato: al massimo 10000 caratteri in coda";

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
    bool loop_test = false;    // the own transmission is decoded, without a radio
    // Where this transmission goes, as it was when it started: the port is
    // opened (or not) for that choice, whatever the settings say meanwhile.
    TxPort mode = TxPort::Sound;
    // Samples of this frame's transmit step; `looped` when the receive step
    // is to decode them (the loop test), also in the frame that ended it.
    std::vector<float> tx_frame_samples;
    bool looped = false;

    // Following the text to its end. Counts are samples.
    std::uint64_t produced = 0; // made since the transmission began
    std::uint64_t pushed = 0;   // pushed to `output` since it was opened
    std::uint64_t start_at = 0; // `pushed` when the transmission began
    std::uint64_t text_end = 0; // `produced` when the last text queued had all been made
    bool text_pending = false;  // text in the modulator whose end has not been made yet
    std::vector<std::uint8_t> fsk_codes; // reused by send_fsk_char

    // A fresh modulator with the two LTRS of the lead-in, which count as text.
    void setup_modulator(const DemodSettings& d);
    // Every transmit frame: tones and timing follow the receive tuning.
    void follow(const Settings& s);
    // One character into the modulator.
    void queue_char(char32_t c);
    // Text onto `tx_queue`, which holds at most TX_TEXT_MAX characters;
    // false when the rest did not fit and was left out.
    bool queue_text(std::string_view text);
    // The next sample, scaled, noting when the queued text has been made.
    float next_sample(float level);
    // The text that was asked for, to its last stop element, has been made,
    // and <RX> asked to end there: nothing more needs to be made.
    bool at_text_end() const { return rx_when_done && tx_queue.empty() && !text_pending; }
    // The device has played the text's last sample (or there is no device).
    bool text_heard() const;
};

} // namespace zeb
