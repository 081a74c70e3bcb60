#pragma once
// The transmit side: what is queued, the modulator and keyer, the output
// stream and the loop test. Transmit control fills in the operations.
#include "audio/audio.h"
#include "dsp/modulator.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace zeb {

struct Transmitter {
    Modulator tx_mod;
    std::deque<char32_t> tx_queue; // characters still to send
    std::string tx_text;           // the transmit box
    BaudotEncoder fsk_encoder;
    std::unique_ptr<PlaybackStream> output;
    bool transmitting = false;
    bool rx_when_done = false; // back to receive once the queue is sent
    bool loop_test = false;    // the own transmission is decoded, without a radio
    // Samples of the last frame's transmit step, for the loop test.
    std::vector<float> tx_frame_samples;
};

} // namespace zeb
