#pragma once
// Where received audio comes from (sound card, demo generator, WAV file) and
// where it may also go (the recording).
#include "audio/audio.h"
#include "dsp/modulator.h"
#include "wav/file_audio.h"
#include "wav/wav.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zeb {

enum class Source { SoundCard, Demo, File };

struct Sources {
    Sources() { setup_demo(); }

    // The demo generator from its first sample again: the signal it always sends.
    void reset_demo();
    // One sample of the demo signal with noise of standard deviation `noise`;
    // the demo texts (contest or ordinary) follow one another.
    float demo_sample(double noise, bool contest);
    // Gaussian noise from the demo's own generator (xorshift, Box-Muller).
    double gaussian();
    // Finishes the recording (its header then holds the real length); the
    // operator's message, with `why` after it when not empty.
    std::string finish_recording(const std::string& why = {});

    Source source = Source::SoundCard;
    std::unique_ptr<CaptureStream> input;
    Modulator demo_mod;
    std::uint64_t demo_index = 0;
    std::uint64_t noise_rng = 12345;
    std::string file_name;
    FileAudio file_samples; // read from the file as it plays
    std::size_t file_pos = 0;
    bool fast = false; // file played at eight times its speed
    std::optional<WavWriter> recorder;

private:
    void setup_demo();
};

} // namespace zeb
