#pragma once
// The recording the file source plays: read from disk as it goes (however
// long it is), or samples already in memory.
#include "util/result.h"
#include "wav/wav_stream.h"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace zeb {

class FileAudio {
  public:
    FileAudio() = default;
    explicit FileAudio(WavStream stream);
    explicit FileAudio(std::vector<float> samples);

    std::size_t size() const;
    bool empty() const { return size() == 0; }
    // Up to out.size() samples from `pos`, fewer only at the end; any
    // position, so playback may jump back. Never allocates.
    Result<std::size_t> read(std::size_t pos, std::span<float> out);

  private:
    std::optional<WavStream> stream_;
    std::vector<float> memory_;
};

} // namespace zeb
