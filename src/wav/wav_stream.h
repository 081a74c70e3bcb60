#pragma once
// A WAV file read a block at a time: the same mono samples at 11025 Hz as
// read_wav gives for the whole file, in memory that does not grow with the
// file's length. Only regular files are taken.
#include "platform/ports/regular_file.h"
#include "util/result.h"
#include "wav/wav_format.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace zeb {

class WavStream {
  public:
    // Reads and checks the header; the errors of read_wav, and "non è un
    // file regolare" for a pipe or a device.
    static Result<WavStream> open(const std::filesystem::path& path);

    // Fills `out` from the current position and moves it on; returns how
    // many samples were written, fewer than out.size() only at the end.
    // Never allocates.
    Result<std::size_t> read(std::span<float> out);

    // Samples of the whole file at 11025 Hz, and how many were read so far.
    std::uint64_t size() const { return out_count_; }
    std::uint64_t position() const { return pos_; }
    // Moves the next read to sample `pos` (at most size()).
    void seek(std::uint64_t pos);

  private:
    WavStream(platform::RegularFile f, const wav_detail::Layout& l);
    bool fill(std::uint64_t lo, std::uint64_t hi);
    float input(std::uint64_t i) const { return in_[static_cast<std::size_t>(i - in_first_)]; }

    platform::RegularFile file_;
    wav_detail::Layout layout_;
    std::uint64_t out_count_ = 0;
    std::uint64_t pos_ = 0;
    double ratio_ = 1;              // input samples per output sample
    std::uint64_t per_read_ = 1;    // frames fetched by one file read
    std::size_t sample_bytes_ = 1;  // bytes of the one sample used per frame
    // Decoded input samples in_first_ ... in_first_ + in_.size() - 1.
    std::vector<float> in_;
    std::uint64_t in_first_ = 0;
    std::vector<std::uint8_t> bytes_; // one block of frames as stored
    std::string error_;               // a read failure met by fill
};

} // namespace zeb
