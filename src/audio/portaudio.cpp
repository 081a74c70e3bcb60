// PortAudio streams: device choice, format negotiation and the two callbacks.
#include "audio/portaudio.h"

#include "audio/buffers.h"

#include "dsp/baudot.h"
#include "platform/ports/audio_chatter.h"

#include <portaudio.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace zeb {

namespace {

// Fixed by us so that the callbacks' scratch lists can be sized once when the
// stream opens; PortAudio then always delivers this many frames.
constexpr unsigned long FRAMES_PER_BUFFER = 512;
constexpr double MIN_PLAYBACK_LATENCY = 0.1; // seconds

std::string pa_text(PaError err) {
    if (err == paUnanticipatedHostError) {
        const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
        if (host && host->errorText && *host->errorText) return host->errorText;
    }
    const char* t = Pa_GetErrorText(err);
    return t ? t : std::string();
}

const char* format_name(PaSampleFormat f) {
    switch (f) {
    case paFloat32: return "f32";
    case paInt32: return "i32";
    case paInt24: return "i24";
    case paInt16: return "i16";
    case paInt8: return "i8";
    case paUInt8: return "u8";
    default: return "?";
    }
}

// The error path of a stream: PortAudio calls this when the stream becomes
// inactive. Unless we are stopping it ourselves, the stream died under us.
struct StreamState {
    std::atomic<bool> stopping{false};
    std::atomic<std::uint64_t> calls{0}; // callbacks so far: a stream that runs counts up
    std::mutex death_mutex;
    std::optional<std::string> death; // the library's reason, when the stream ended under us
    unsigned channels = 1;
    SampleFormat fmt = SampleFormat::F32;
    double latency = 0.0; // seconds, as the opened stream reports it
    double unseen = 0.0;  // seconds of output delay the host does not report
};

template <class State> void on_finished(void* user) {
    auto* state = static_cast<State*>(user);
    if (state->stopping.load()) return;
    const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
    const char* text = (host && host->errorText && *host->errorText)
                           ? host->errorText
                           : Pa_GetErrorText(paUnanticipatedHostError);
    std::fprintf(stderr, "errore audio: %s\n", text);
    std::lock_guard lock(state->death_mutex);
    state->death = text;
}

// The GUI side's watch over a stream: it failed, or its callback has not
// come for STREAM_SILENT_LIMIT_S.
struct Watch {
    std::uint64_t seen_calls = 0;
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
    std::optional<std::string> verdict;

    std::optional<std::string> check(StreamState& state) {
        if (verdict) return verdict;
        {
            std::lock_guard lock(state.death_mutex);
            if (state.death) return verdict = *state.death;
        }
        const auto now = std::chrono::steady_clock::now();
        const std::uint64_t calls = state.calls.load();
        if (calls != seen_calls) {
            seen_calls = calls;
            since = now;
        } else if (std::chrono::duration<double>(now - since).count() > STREAM_SILENT_LIMIT_S) {
            verdict = "il flusso audio si è fermato";
        }
        return verdict;
    }
};

struct Device {
    PaDeviceIndex index = paNoDevice;
    const PaDeviceInfo* info = nullptr;
};

// Sound still on its way that the host's delay figures leave out: behind MME
// and DirectSound, the buffers of the system's mixer (under wine, also those
// of its PulseAudio driver). Measured under wine 8, idle or loaded: 55-80 ms
// for MME, 220-250 ms for DirectSound. Counted with room to spare, so that
// played() stays behind what was heard and a transmission is not unkeyed
// under its last character.
double unseen_output_delay(const PaDeviceInfo* device) {
    const PaHostApiInfo* host = Pa_GetHostApiInfo(device->hostApi);
    if (!host) return 0.0;
    if (host->type == paMME) return 0.15;
    if (host->type == paDirectSound) return 0.4;
    return 0.0;
}

struct Host {
    PaHostApiIndex api = 0;
    const PaHostApiInfo* info = nullptr;
};

Result<Host> default_host() {
    PaHostApiIndex api = Pa_GetDefaultHostApi();
    if (api < 0) return Error{pa_text(api)};
    const PaHostApiInfo* info = Pa_GetHostApiInfo(api);
    if (!info) return Error{pa_text(paInvalidHostApi)};
    return Host{api, info};
}

// The host API of that name; none: the system's default.
Result<Host> find_host(const std::optional<std::string>& host_api) {
    if (!host_api) return default_host();
    const PaHostApiIndex count = Pa_GetHostApiCount();
    for (PaHostApiIndex api = 0; api < count; ++api) {
        const PaHostApiInfo* info = Pa_GetHostApiInfo(api);
        if (info && info->name && *host_api == info->name) return Host{api, info};
    }
    return Error{"sistema audio '" + *host_api + "' non trovato"};
}

// The host's devices that can capture (input) or play (!input).
Result<std::vector<Device>> host_devices(bool input, const std::optional<std::string>& host_api) {
    auto h = find_host(host_api);
    if (!h) return Error{h.error()};
    const PaHostApiIndex api = h.value().api;
    const PaHostApiInfo* host = h.value().info;
    std::vector<Device> out;
    for (int i = 0; i < host->deviceCount; ++i) {
        PaDeviceIndex idx = Pa_HostApiDeviceIndexToDeviceIndex(api, i);
        if (idx < 0) return Error{pa_text(idx)};
        const PaDeviceInfo* info = Pa_GetDeviceInfo(idx);
        if (!info) continue;
        if ((input ? info->maxInputChannels : info->maxOutputChannels) > 0) out.push_back({idx, info});
    }
    return out;
}

std::vector<std::string> device_names(bool input, const std::optional<std::string>& host_api) {
    PaSession session;
    if (!session.ok()) return {};
    auto devices = host_devices(input, host_api);
    if (!devices) return {};
    std::vector<std::string> names;
    for (const Device& d : devices.value())
        if (d.info->name) names.emplace_back(d.info->name);
    return names;
}

struct Opened {
    std::shared_ptr<PaSession> session;
    bool input = true;
    Device device;
    std::string name;
    PaStreamParameters params{};
    double rate = 0.0;
    SampleFormat fmt = SampleFormat::Other;
};

// Steps shared by capture and playback: PortAudio up, device, configuration
// and format.
Result<Opened> choose(bool input, const std::optional<std::string>& name, const std::optional<std::string>& host_api) {
    Opened o;
    o.input = input;
    o.session = std::make_shared<PaSession>();
    if (!o.session->ok()) return Error{o.session->error()};
    if (!name) {
        auto h = find_host(host_api);
        if (!h) return Error{h.error()};
        const PaHostApiInfo* host = h.value().info;
        o.device.index = input ? host->defaultInputDevice : host->defaultOutputDevice;
        if (o.device.index == paNoDevice) return Error{input ? "nessun ingresso audio" : "nessuna uscita audio"};
        o.device.info = Pa_GetDeviceInfo(o.device.index);
        if (!o.device.info) return Error{pa_text(paInvalidDevice)};
    } else {
        auto devices = host_devices(input, host_api);
        if (!devices) return Error{devices.error()};
        for (const Device& d : devices.value()) {
            if (d.info->name && *name == d.info->name) {
                o.device = d;
                break;
            }
        }
        if (!o.device.info) return Error{"dispositivo '" + *name + "' non trovato"};
    }
    const PaDeviceInfo* info = o.device.info;
    o.name = info->name ? info->name : "";

    int max_channels = input ? info->maxInputChannels : info->maxOutputChannels;
    o.rate = info->defaultSampleRate;
    if (max_channels < 1) return Error{pa_text(paInvalidChannelCount)};
    if (!(o.rate >= 1.0)) return Error{pa_text(paInvalidSampleRate)};
    o.params.device = o.device.index;
    o.params.channelCount = std::clamp(max_channels, 1, 2);
    // Playback asks for at least 0.1 s: a transmission already keeps 0.35 s
    // queued, and a shorter device buffer runs dry (a gap on the air) when
    // the system is busy for a moment.
    o.params.suggestedLatency =
        input ? info->defaultHighInputLatency : std::max(info->defaultHighOutputLatency, MIN_PLAYBACK_LATENCY);
    o.params.hostApiSpecificStreamInfo = nullptr;

    // PortAudio has no notion of a default format: float where the device
    // takes it, else 16-bit; anything else is named in the error.
    auto supported = [&](PaSampleFormat f) {
        o.params.sampleFormat = f;
        return input ? Pa_IsFormatSupported(&o.params, nullptr, o.rate)
                     : Pa_IsFormatSupported(nullptr, &o.params, o.rate);
    };
    if (supported(paFloat32) == paFormatIsSupported) {
        o.fmt = SampleFormat::F32;
        return o;
    }
    PaError err = supported(paInt16);
    if (err == paFormatIsSupported) {
        o.fmt = SampleFormat::I16;
        return o;
    }
    if (err != paSampleFormatNotSupported) return Error{pa_text(err)};
    for (PaSampleFormat f : {paInt32, paInt24, paInt8, paUInt8})
        if (supported(f) == paFormatIsSupported)
            return Error{std::string("formato audio non gestito: ") + format_name(f)};
    return Error{pa_text(err)};
}

std::size_t sample_bytes(SampleFormat fmt) { return fmt == SampleFormat::F32 ? 4 : 2; }

// Opens and starts the stream on the chosen device; on failure nothing is
// left open.
template <class State>
Result<PaStream*> open_stream(const Opened& o, PaStreamFlags flags, PaStreamCallback* callback, State* state) {
    state->channels = static_cast<unsigned>(o.params.channelCount);
    state->fmt = o.fmt;
    PaStream* stream = nullptr;
    PaError err = Pa_OpenStream(&stream, o.input ? &o.params : nullptr, o.input ? nullptr : &o.params, o.rate,
                                FRAMES_PER_BUFFER, flags, callback, state);
    if (err != paNoError) return Error{pa_text(err)};
    if (const PaStreamInfo* info = Pa_GetStreamInfo(stream))
        state->latency = o.input ? info->inputLatency : info->outputLatency;
    state->unseen = o.input ? 0.0 : unseen_output_delay(o.device.info);
    err = Pa_SetStreamFinishedCallback(stream, &on_finished<State>);
    if (err == paNoError) err = Pa_StartStream(stream);
    if (err != paNoError) {
        std::string text = pa_text(err);
        state->stopping = true;
        Pa_CloseStream(stream);
        return Error{text};
    }
    return stream;
}

void stop(PaStream* stream, StreamState* state) {
    if (!stream) return;
    state->stopping = true;
    Pa_AbortStream(stream);
    Pa_CloseStream(stream);
}

// ---- capture ----

struct CaptureBuffer {
    std::mutex mutex;
    std::vector<float> samples; // reserved for the bound plus one callback's output
};

struct CaptureState : StreamState {
    std::shared_ptr<CaptureBuffer> buffer;
    CaptureResampler resampler;
    std::vector<float> mono;
    std::vector<float> resampled;
};

int capture_callback(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                     PaStreamCallbackFlags, void* user) {
    auto* s = static_cast<CaptureState*>(user);
    s->calls.fetch_add(1, std::memory_order_relaxed);
    if (!input) return paContinue;
    const auto* bytes = static_cast<const unsigned char*>(input);
    const std::size_t frame_bytes = s->channels * sample_bytes(s->fmt);
    // Normally one pass; longer buffers are cut so the scratch lists never grow.
    for (unsigned long done = 0; done < frames;) {
        unsigned long n = std::min(frames - done, FRAMES_PER_BUFFER);
        first_channel(bytes + done * frame_bytes, n * s->channels, s->channels, s->fmt, s->mono);
        s->resampler.run(s->mono, s->resampled);
        {
            std::lock_guard<std::mutex> lock(s->buffer->mutex);
            append_bounded(s->buffer->samples, s->resampled);
        }
        done += n;
    }
    return paContinue;
}

// ---- playback ----

struct PlaybackQueue {
    mutable std::mutex mutex;
    SampleFifo samples{16384}; // room for the transmit queue without growing
    std::uint64_t consumed = 0;   // taken for the device or dropped
    std::uint64_t played = 0;     // of those, heard (or dropped)
    std::uint64_t silent_run = 0; // silence handed since the last queued sample

    float take() {
        if (samples.size() == 0) {
            ++silent_run;
            return 0.0f;
        }
        ++consumed;
        silent_run = 0;
        return samples.pop();
    }
    void drop() {
        consumed += samples.size();
        samples.clear();
    }
    // At the start of a device buffer: the last `ahead` samples handed over
    // are still inside the device; the silence among them holds none of ours.
    void note_played(double ahead) {
        const double ours = std::ceil(std::max(0.0, ahead - static_cast<double>(silent_run)));
        const auto in_device = static_cast<std::uint64_t>(std::min(ours, 1e9));
        played = std::max(played, consumed > in_device ? consumed - in_device : 0);
    }
};

struct PlaybackState : StreamState {
    std::shared_ptr<PlaybackQueue> queue;
    PlaybackInterpolator interp;
    std::vector<float> values;
};

int playback_callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                      PaStreamCallbackFlags, void* user) {
    auto* s = static_cast<PlaybackState*>(user);
    s->calls.fetch_add(1, std::memory_order_relaxed);
    auto* bytes = static_cast<unsigned char*>(output);
    const std::size_t frame_bytes = s->channels * sample_bytes(s->fmt);
    // How long until this buffer is heard; some hosts leave the times at 0.
    double delay = time ? time->outputBufferDacTime - time->currentTime : 0.0;
    if (!(delay > 0.0 && delay < 2.0)) delay = s->latency;
    delay += s->unseen;
    for (unsigned long done = 0; done < frames;) {
        unsigned long n = std::min(frames - done, FRAMES_PER_BUFFER);
        {
            std::lock_guard<std::mutex> lock(s->queue->mutex);
            PlaybackQueue& q = *s->queue;
            if (done == 0) q.note_played(delay * SAMPLE_RATE);
            s->interp.run(n, s->values.data(), [&q] { return q.take(); });
        }
        spread_frames(s->values.data(), n, s->channels, s->fmt, bytes + done * frame_bytes);
        done += n;
    }
    return paContinue;
}

} // namespace

// ---- session ----

PaSession::PaSession() {
    platform::silence_audio_library_chatter();
    PaError err = Pa_Initialize();
    if (err != paNoError) {
        error_ = pa_text(err);
        if (error_.empty()) error_ = "PortAudio";
    }
}

PaSession::~PaSession() {
    if (ok()) Pa_Terminate();
}

// ---- AudioInput ----

struct AudioInput::Impl {
    std::shared_ptr<PaSession> session;
    std::unique_ptr<CaptureState> state; // lives as long as the stream
    std::shared_ptr<CaptureBuffer> buffer;
    std::vector<float> spare; // GUI side of the exchange in take
    PaStream* stream = nullptr;
    std::string name;
    std::uint32_t rate = 0;
    Watch watch;

    ~Impl() { stop(stream, state.get()); }
};

AudioInput::AudioInput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AudioInput::~AudioInput() = default;

Result<std::unique_ptr<AudioInput>> AudioInput::open(const std::optional<std::string>& name,
                                                     const std::optional<std::string>& host_api) {
    auto chosen = choose(true, name, host_api);
    if (!chosen) return Error{chosen.error()};
    Opened& o = chosen.value();
    auto impl = std::make_unique<Impl>();
    impl->session = o.session;

    auto state = std::make_unique<CaptureState>();
    state->resampler.ratio = o.rate / static_cast<double>(SAMPLE_RATE);
    state->mono.reserve(FRAMES_PER_BUFFER);
    const auto max_out =
        static_cast<std::size_t>(std::ceil(static_cast<double>(FRAMES_PER_BUFFER) / state->resampler.ratio)) + 2;
    state->resampled.reserve(max_out);
    impl->buffer = std::make_shared<CaptureBuffer>();
    impl->buffer->samples.reserve(CAPTURE_LIMIT + 1 + max_out);
    impl->spare.reserve(CAPTURE_LIMIT + 1 + max_out);
    state->buffer = impl->buffer;

    auto started = open_stream(o, paNoFlag, &capture_callback, state.get());
    if (!started) return Error{started.error()};

    impl->stream = started.value();
    impl->state = std::move(state);
    impl->name = std::move(o.name);
    impl->rate = static_cast<std::uint32_t>(std::lround(o.rate));
    return std::make_unique<AudioInput>(std::move(impl));
}

std::vector<float> AudioInput::take() {
    // The shared list is exchanged with a spare of full capacity, so the
    // callback's appends never reallocate; the caller gets a copy of the
    // right size and the spare's storage is reused next time.
    std::vector<float>& spare = impl_->spare;
    spare.clear();
    {
        std::lock_guard<std::mutex> lock(impl_->buffer->mutex);
        spare.swap(impl_->buffer->samples);
    }
    return std::vector<float>(spare.begin(), spare.end());
}

const std::string& AudioInput::name() const { return impl_->name; }
std::optional<std::string> AudioInput::failure() { return impl_->watch.check(*impl_->state); }
std::uint32_t AudioInput::rate() const { return impl_->rate; }

// ---- AudioOutput ----

struct AudioOutput::Impl {
    std::shared_ptr<PaSession> session;
    std::unique_ptr<PlaybackState> state;
    std::shared_ptr<PlaybackQueue> queue;
    PaStream* stream = nullptr;
    std::string name;
    Watch watch;

    ~Impl() { stop(stream, state.get()); }
};

AudioOutput::AudioOutput(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
AudioOutput::~AudioOutput() = default;

Result<std::unique_ptr<AudioOutput>> AudioOutput::open(const std::optional<std::string>& name,
                                                       const std::optional<std::string>& host_api) {
    auto chosen = choose(false, name, host_api);
    if (!chosen) return Error{chosen.error()};
    Opened& o = chosen.value();
    auto impl = std::make_unique<Impl>();
    impl->session = o.session;

    auto state = std::make_unique<PlaybackState>();
    state->interp.step = static_cast<double>(SAMPLE_RATE) / o.rate;
    state->values.resize(FRAMES_PER_BUFFER);
    impl->queue = std::make_shared<PlaybackQueue>();
    state->queue = impl->queue;

    auto started = open_stream(o, paDitherOff, &playback_callback, state.get());
    if (!started) return Error{started.error()};

    impl->stream = started.value();
    impl->state = std::move(state);
    impl->name = std::move(o.name);
    return std::make_unique<AudioOutput>(std::move(impl));
}

void AudioOutput::push(std::span<const float> samples) {
    std::lock_guard<std::mutex> lock(impl_->queue->mutex);
    impl_->queue->samples.push(samples);
}

void AudioOutput::clear() {
    std::lock_guard<std::mutex> lock(impl_->queue->mutex);
    impl_->queue->drop();
}

std::size_t AudioOutput::queued() const {
    std::lock_guard<std::mutex> lock(impl_->queue->mutex);
    return impl_->queue->samples.size();
}

std::uint64_t AudioOutput::played() const {
    std::lock_guard<std::mutex> lock(impl_->queue->mutex);
    return impl_->queue->played;
}

const std::string& AudioOutput::name() const { return impl_->name; }
std::optional<std::string> AudioOutput::failure() { return impl_->watch.check(*impl_->state); }

// ---- device lists and the host ----

std::vector<std::string> input_devices(const std::optional<std::string>& host_api) {
    return device_names(true, host_api);
}
std::vector<std::string> output_devices(const std::optional<std::string>& host_api) {
    return device_names(false, host_api);
}

std::vector<std::string> host_apis() {
    PaSession session;
    if (!session.ok()) return {};
    std::vector<std::string> names;
    const auto add = [&](PaHostApiIndex api) {
        const PaHostApiInfo* info = Pa_GetHostApiInfo(api);
        if (info && info->name) names.emplace_back(info->name);
    };
    const PaHostApiIndex first = Pa_GetDefaultHostApi();
    if (first >= 0) add(first);
    const PaHostApiIndex count = Pa_GetHostApiCount();
    for (PaHostApiIndex api = 0; api < count; ++api)
        if (api != first) add(api);
    return names;
}

namespace {

class PortAudioHost final : public AudioHost {
public:
    Result<std::unique_ptr<CaptureStream>> open_input(const std::optional<std::string>& name) override {
        auto r = AudioInput::open(name);
        if (!r) return Error{r.error()};
        return std::unique_ptr<CaptureStream>(std::move(r).value());
    }
    Result<std::unique_ptr<PlaybackStream>> open_output(const std::optional<std::string>& name) override {
        auto r = AudioOutput::open(name);
        if (!r) return Error{r.error()};
        return std::unique_ptr<PlaybackStream>(std::move(r).value());
    }
    std::vector<std::string> input_devices() override { return zeb::input_devices(); }
    std::vector<std::string> output_devices() override { return zeb::output_devices(); }

private:
    // Keeps PortAudio (and its device snapshot) up between opens.
    PaSession session_;
};

} // namespace

std::unique_ptr<AudioHost> make_portaudio_host() { return std::make_unique<PortAudioHost>(); }

} // namespace zeb
