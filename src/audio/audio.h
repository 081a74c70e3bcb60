#pragma once
// Sound-card streams: mono float at 11025 Hz in and out, whatever the device speaks.
#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zeb {

// ---- conversion and resampling, usable without a device ----

enum class SampleFormat { I16, U16, F32, Other };

// First channel of each frame (a trailing partial frame counts) as float;
// replaces the contents of `out`.
void first_channel(const void* interleaved, std::size_t n_samples, unsigned channels,
                   SampleFormat fmt, std::vector<float>& out);

// Capture resampler: device rate -> 11025 Hz, linear, carried across calls.
struct CaptureResampler {
    double ratio = 1.0; // device rate / 11025
    double phase = 0.0;
    float prev = 0.0f;
    void run(std::span<const float> in, std::vector<float>& out); // replaces `out`
};

// Playback interpolator: 11025 Hz queue -> device rate.
struct PlaybackInterpolator {
    double step = 1.0; // 11025 / device rate
    double pos = 0.0;
    float prev = 0.0f;
    float next = 0.0f;
    // Produces `frames` values, pulling from `pop` (returns 0.0 when empty).
    template <class Pop> void run(std::size_t frames, float* out, Pop&& pop) {
        for (std::size_t i = 0; i < frames; ++i) {
            out[i] = prev + static_cast<float>(pos) * (next - prev);
            pos += step;
            while (pos >= 1.0) {
                float s = pop();
                pos -= 1.0;
                prev = next;
                next = s;
            }
        }
    }
};

// Writes value i into every channel of frame i.
void spread_frames(const float* values, std::size_t frames, unsigned channels,
                   SampleFormat fmt, void* interleaved);

inline constexpr std::size_t CAPTURE_LIMIT = 110249;

// ---- streams ----

// How long a running stream may go without its callback before it counts
// as dead: a sound server that went away can leave a stream that neither
// fails nor runs.
inline constexpr double STREAM_SILENT_LIMIT_S = 2.0;

class CaptureStream {
public:
    virtual ~CaptureStream() = default;
    virtual std::vector<float> take() = 0;
    virtual const std::string& name() const = 0;
    virtual std::uint32_t rate() const = 0;
    // Why the stream no longer runs (it failed, or its callback stopped
    // coming), once it does not; it stays dead.
    virtual std::optional<std::string> failure() { return std::nullopt; }
};

class PlaybackStream {
public:
    virtual ~PlaybackStream() = default;
    virtual void push(std::span<const float> samples) = 0;
    // Drops what has not been handed to the device yet.
    virtual void clear() = 0;
    virtual std::size_t queued() const = 0;
    // How far the sound has come out: of all samples pushed since the stream
    // opened, those the device has played (by the library's estimate of its
    // output delay, never ahead of the truth) plus those clear() dropped.
    // Never goes back.
    virtual std::uint64_t played() const = 0;
    virtual const std::string& name() const = 0;
    // As CaptureStream::failure: the queue is no longer being played.
    virtual std::optional<std::string> failure() { return std::nullopt; }
};

// The audio library as the program sees it; tests use a fake.
class AudioHost {
public:
    virtual ~AudioHost() = default;
    virtual Result<std::unique_ptr<CaptureStream>> open_input(const std::optional<std::string>& name) = 0;
    virtual Result<std::unique_ptr<PlaybackStream>> open_output(const std::optional<std::string>& name) = 0;
    virtual std::vector<std::string> input_devices() = 0;
    virtual std::vector<std::string> output_devices() = 0;
};

// PortAudio implementation (AudioInput / AudioOutput streams).
std::unique_ptr<AudioHost> make_portaudio_host();

} // namespace zeb
