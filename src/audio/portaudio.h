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

// Devices are those of one host API (PortAudio's name for a sound system:
// "MME", "Windows DirectSound", "ALSA" ...); none given: the system's default
// one, which is what the program uses.

// Captures the first channel of a device, resampled to 11025 Hz.
class AudioInput final : public CaptureStream {
public:
    // No name: the host's default capture device.
    static Result<std::unique_ptr<AudioInput>> open(const std::optional<std::string>& name,
                                                    const std::optional<std::string>& host_api = std::nullopt);
    ~AudioInput() override;
    std::vector<float> take() override;
    const std::string& name() const override;
    std::uint32_t rate() const override;
    std::optional<std::string> failure() override;

    struct Impl;
    explicit AudioInput(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

// Plays a queue of 11025 Hz samples on every channel of a device.
class AudioOutput final : public PlaybackStream {
public:
    // No name: the host's default playback device.
    static Result<std::unique_ptr<AudioOutput>> open(const std::optional<std::string>& name,
                                                     const std::optional<std::string>& host_api = std::nullopt);
    ~AudioOutput() override;
    void push(std::span<const float> samples) override;
    void clear() override;
    std::size_t queued() const override;
    std::uint64_t played() const override;
    const std::string& name() const override;
    std::optional<std::string> failure() override;

    struct Impl;
    explicit AudioOutput(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl_;
};

// Names of the host's capture / playback devices in enumeration order (empty
// for an unknown host). PortAudio reads the device list when it is first
// initialised; the list is that snapshot for as long as some session stays open.
std::vector<std::string> input_devices(const std::optional<std::string>& host_api = std::nullopt);
std::vector<std::string> output_devices(const std::optional<std::string>& host_api = std::nullopt);

// The host APIs of this build of the library, the system's default first.
std::vector<std::string> host_apis();

} // namespace zeb
