// Sample-format conversion and rate conversion used inside the stream callbacks.
// Everything here writes into vectors the caller has reserved, so the audio
// thread never allocates as long as the reservation covers one buffer.
#include "audio/audio.h"

#include <cmath>
#include <cstring>

namespace zeb {

namespace {

template <class T> T load(const void* base, std::size_t index) {
    T v;
    std::memcpy(&v, static_cast<const unsigned char*>(base) + index * sizeof(T), sizeof(T));
    return v;
}

template <class T> void store(void* base, std::size_t index, T v) {
    std::memcpy(static_cast<unsigned char*>(base) + index * sizeof(T), &v, sizeof(T));
}

float to_float(const void* data, std::size_t index, SampleFormat fmt) {
    switch (fmt) {
    case SampleFormat::F32: return load<float>(data, index);
    case SampleFormat::I16: return static_cast<float>(load<std::int16_t>(data, index)) / 32768.0f;
    case SampleFormat::U16:
        return (static_cast<float>(load<std::uint16_t>(data, index)) - 32768.0f) / 32768.0f;
    case SampleFormat::Other: break;
    }
    return 0.0f;
}

std::int16_t to_i16(float v) {
    // A NaN would make the conversion undefined; it is silence instead.
    if (std::isnan(v)) return 0;
    if (v > 1.0f) v = 1.0f;
    if (v < -1.0f) v = -1.0f;
    return static_cast<std::int16_t>(v * 32767.0f); // truncates toward zero
}

} // namespace

void first_channel(const void* interleaved, std::size_t n_samples, unsigned channels,
                   SampleFormat fmt, std::vector<float>& out) {
    out.clear();
    if (channels == 0 || fmt == SampleFormat::Other) return;
    for (std::size_t i = 0; i < n_samples; i += channels) out.push_back(to_float(interleaved, i, fmt));
}

void CaptureResampler::run(std::span<const float> in, std::vector<float>& out) {
    out.clear();
    if (!(ratio > 0.0)) return; // would never leave the inner loop
    for (float m : in) {
        while (phase < 1.0) {
            out.push_back(prev + static_cast<float>(phase) * (m - prev));
            phase += ratio;
        }
        phase -= 1.0;
        prev = m;
    }
}

void spread_frames(const float* values, std::size_t frames, unsigned channels,
                   SampleFormat fmt, void* interleaved) {
    for (std::size_t f = 0; f < frames; ++f) {
        for (unsigned c = 0; c < channels; ++c) {
            std::size_t i = f * channels + c;
            switch (fmt) {
            case SampleFormat::F32: store<float>(interleaved, i, values[f]); break;
            case SampleFormat::I16: store<std::int16_t>(interleaved, i, to_i16(values[f])); break;
            case SampleFormat::U16:
            case SampleFormat::Other: return; // never opened for playback
            }
        }
    }
}

} // namespace zeb
