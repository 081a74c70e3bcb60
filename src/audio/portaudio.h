#pragma once
// Sound-card streams on PortAudio. Each object keeps PortAudio initialised for
// as long as it lives (PortAudio counts Pa_Initialize calls), so a stream never
// outlives the library, whatever the order of destruction.
#include "audio/audio.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zeb {

// One Pa_Initialize ... Pa_Terminate pair.
class PaSession {
public:
    PaSession();
    ~PaSession();
    PaSession(const PaSession&) = delete;
    PaSession& operator=(const PaSession&) = delete;
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    std::string error_;
};

// Captures the first channel of a device, resampled to 11025 Hz.
class AudioInput final : public CaptureStream {
public:
    // No name: the system's default capture device.
    static Result<std::unique_ptr<AudioInput>> open(const std::optional<std::string>& name);
    ~AudioInput() override;
    std::vector<float> take() override;
    const std::string& name() const override;
    std::uint32_t rate() const override;

    struct Impl;
    explicit AudioInput(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

// Plays a queue of 11025 Hz samples on every channel of a device.
class AudioOutput final : public PlaybackStream {
public:
    // No name: the system's default playback device.
    static Result<std::unique_ptr<AudioOutput>> open(const std::optional<std::string>& name);
    ~AudioOutput() override;
    void push(std::span<const float> samples) override;
    void clear() override;
    std::size_t queued() const override;
    std::uint64_t played() const override;
    const std::string& name() const override;

    struct Impl;
    explicit AudioOutput(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

// Names of the default host's capture / playback devices in enumeration order.
// PortAudio reads the device list when it is first initialised; the list is
// that snapshot for as long as some session stays open.
std::vector<std::string> input_devices();
std::vector<std::string> output_devices();

} // namespace zeb
