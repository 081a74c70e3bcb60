/*
 * Serves samples by absolute position from one of two sources, an open WAV stream or a vector in
 * memory; size and read use the stream whenever there is one.
 */
#include "wav/file_audio.h"

#include <algorithm>
#include <utility>

namespace zeb {

FileAudio::FileAudio(WavStream stream) : stream_(std::move(stream)) {}

FileAudio::FileAudio(std::vector<float> samples) : memory_(std::move(samples)) {}

std::size_t FileAudio::size() const {
    return stream_ ? static_cast<std::size_t>(stream_->size()) : memory_.size();
}

Result<std::size_t> FileAudio::read(std::size_t pos, std::span<float> out) {
    if (stream_) {
        if (stream_->position() != pos) stream_->seek(pos);
        return stream_->read(out);
    }
    // Clamped first so that the subtraction below cannot wrap: a position past the end copies 0
    // samples.
    const std::size_t from = std::min(pos, memory_.size());
    const std::size_t n = std::min(out.size(), memory_.size() - from);
    std::copy_n(memory_.begin() + static_cast<std::ptrdiff_t>(from), n, out.begin());
    return n;
}

} // namespace zeb
