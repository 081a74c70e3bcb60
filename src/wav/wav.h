#pragma once
// WAV reading (common PCM/float layouts -> mono 11025 Hz) and 16-bit mono recording.
#include "util/result.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <vector>

namespace zeb {

std::array<std::uint8_t, 44> header(std::uint32_t n);

class WavWriter {
public:
    // Largest sample count whose sizes still fit the 32-bit header fields.
    static constexpr std::uint32_t MAX_SAMPLES = (0xFFFFFFFFu - 36u) / 2u;

    static Result<WavWriter> create(const std::filesystem::path& path);
    WavWriter(WavWriter&& o) noexcept;
    WavWriter& operator=(WavWriter&& o) noexcept;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter(); // closes without finishing

    // Appends the block; returns how many samples fit before MAX_SAMPLES.
    std::size_t write(std::span<const float> block);
    void finish();
    std::uint32_t samples() const { return samples_; }
    bool full() const { return samples_ >= MAX_SAMPLES; }

private:
    friend struct WavWriterTestAccess;
    explicit WavWriter(std::FILE* f) : file_(f) {}
    std::FILE* file_ = nullptr;
    std::uint32_t samples_ = 0;
    std::vector<std::uint8_t> buf_;  // conversion buffer, reused across blocks
    std::uint64_t junk_end_ = 0;     // end of bytes left by failed writes
};

Result<std::vector<float>> read_wav(const std::filesystem::path& path);
// The decoding step of read_wav on bytes already in memory.
Result<std::vector<float>> parse_wav(std::span<const std::uint8_t> bytes);

} // namespace zeb
