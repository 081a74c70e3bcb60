#pragma once
// Where received audio comes from (sound card, demo generator, WAV file, or
// the loop test's own transmission) and where it may also go (the
// recording). Each frame it gives the samples the receiver is to decode.
#include "audio/audio.h"
#include "dsp/modulator.h"
#include "wav/file_audio.h"
#include "wav/wav.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zeb {

class Messages;
struct Settings;

enum class Source { SoundCard, Demo, File };

// After the own transmission the sound card still hears its tail (about
// 50 ms measured through a radio's receive path): this much of what it
// captures next is dropped, never decoded, and so never moves the AFC.
inline constexpr std::size_t TX_TAIL_HOLD = SAMPLE_RATE / 4; // 0.25 s, five times that

// A frame's received samples.
struct Heard {
    std::span<const float> samples;
    bool file_ended = false; // the file source played its last sample with these
};

struct Sources {
    Sources() { setup_demo(); }

    // The frame's samples from the chosen source: everything the sound card
    // captured, or `dt` seconds (at most half a second) of demo or file
    // audio. While the own transmission is on the air nothing is decoded and
    // the capture is dropped. Valid until the next call.
    Heard take(double dt, bool transmitting, const Settings& s, Messages& messages);
    // The loop test's source: the own transmission, attenuated and with a
    // little noise; what the sound card heard meanwhile is stale and dropped.
    Heard loop_back(std::span<const float> sent);
    // `n` samples of the demo signal (the demo noise and texts as `s` says).
    std::span<const float> demo(std::size_t n, const Settings& s);

    // Opens the capture device anew (released first: some drivers refuse a
    // second open); its message says which, or why none.
    void open_input(AudioHost* audio, const std::optional<std::string>& device, Messages& messages);
    // Every frame: a capture stream that died is closed and its message says
    // why; while the sound card is the source it is opened again every
    // three seconds (`now`), until the device is back.
    void watch_input(AudioHost* audio, const std::optional<std::string>& device, Messages& messages,
                     std::chrono::steady_clock::time_point now);
    // What the source switch does on a change.
    void set_source(Source s, AudioHost* audio, const std::optional<std::string>& device, Messages& messages);
    // Opens a WAV file to play (only its header is read here); false when it cannot be.
    bool load_file(const std::filesystem::path& path, Messages& messages);

    // The recording gets exactly what the receiver is given; at the largest
    // size a WAV file can hold it is finished.
    void record(std::span<const float> block, Messages& messages);
    void start_recording(const std::filesystem::path& path, Messages& messages);
    // Finishes the recording (its header then holds the real length); the
    // operator's message, with `why` after it when not empty.
    std::string finish_recording(const std::string& why = {});

    // The demo generator from its first sample again: the signal it always sends.
    void reset_demo();
    // One sample of the demo signal with noise of standard deviation `noise`;
    // the demo texts (contest or ordinary) follow one another.
    float demo_sample(double noise, bool contest);
    // Gaussian noise from the demo's own generator (xorshift, Box-Muller).
    double gaussian();

    Source source = Source::SoundCard;
    std::unique_ptr<CaptureStream> input;
    bool input_lost = false; // the stream died: opened again until it works
    std::chrono::steady_clock::time_point input_retry{};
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
    bool play_file(std::size_t n, Messages& messages); // true: the file's end was reached
    std::vector<float> frame_; // the samples handed out last
    bool was_transmitting_ = false;
    std::size_t tail_hold_ = 0; // captured samples still to drop after a transmission
};

} // namespace zeb
