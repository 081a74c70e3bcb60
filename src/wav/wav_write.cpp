/*
 * Writes a 16-bit mono recording whose length is known only at the end. Creation puts down a
 * header for zero samples, each write appends a converted block and counts it, and finish goes
 * back to store the final count. The writer owns the file handle; destroying it without finish
 * closes the file with the first header still in place.
 */
#include "wav/wav.h"
#include "platform/ports/stdio_files.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <utility>

namespace zeb {

namespace {

constexpr std::uint64_t HEADER_SIZE = 44;

void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::int16_t to_pcm16(float x) {
    // std::clamp lets NaN through, and converting NaN to an integer is undefined.
    if (std::isnan(x)) return 0;
    // Scaling by 32767 keeps 1.0 within range; -1.0 becomes -32767, and fractions are cut toward
    // zero.
    return static_cast<std::int16_t>(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
}

std::uint64_t data_end(std::uint32_t samples) {
    // Needs 64 bits: at MAX_SAMPLES the sum is 4294967302, just above the 32-bit limit.
    return HEADER_SIZE + 2 * std::uint64_t{samples};
}

} // namespace

std::array<std::uint8_t, 44> header(std::uint32_t n) {
    std::array<std::uint8_t, 44> h{};
    std::uint8_t* p = h.data();
    std::memcpy(p, "RIFF", 4);
    // Counts what follows the first 8 bytes: 11025 samples give 22086. Above MAX_SAMPLES the sum
    // would wrap.
    put32(p + 4, 36u + 2u * n);
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, "fmt ", 4);
    put32(p + 16, 16);
    put16(p + 20, 1);
    put16(p + 22, 1);
    put32(p + 24, 11025);
    put32(p + 28, 22050);
    put16(p + 32, 2);
    put16(p + 34, 16);
    std::memcpy(p + 36, "data", 4);
    put32(p + 40, 2u * n);
    return h;
}

Result<WavWriter> WavWriter::create(const std::filesystem::path& path) {
    auto opened = platform::open_for_writing(path);
    if (!opened) return Error{opened.error()};
    std::FILE* f = opened.value();
    // Unbuffered: each block reaches the file in its own write, so a failure is
    // seen by the block that caused it and the sample count stays true.
    std::setvbuf(f, nullptr, _IONBF, 0);
    const auto h = header(0);
    if (std::fwrite(h.data(), 1, h.size(), f) != h.size()) {
        // Saved first, because fclose may change errno.
        const int err = errno;
        std::fclose(f);
        return Error{std::strerror(err)};
    }
    return WavWriter(f);
}

// The source is left with a null handle, so its destructor cannot close the file a second time.
WavWriter::WavWriter(WavWriter&& o) noexcept
    : file_(std::exchange(o.file_, nullptr)), samples_(std::exchange(o.samples_, 0)),
      buf_(std::move(o.buf_)), junk_end_(std::exchange(o.junk_end_, 0)) {}

WavWriter& WavWriter::operator=(WavWriter&& o) noexcept {
    if (this != &o) {
        if (file_) std::fclose(file_);
        file_ = std::exchange(o.file_, nullptr);
        samples_ = std::exchange(o.samples_, 0);
        buf_ = std::move(o.buf_);
        junk_end_ = std::exchange(o.junk_end_, 0);
    }
    return *this;
}

WavWriter::~WavWriter() {
    if (file_) std::fclose(file_);
}

std::size_t WavWriter::write(std::span<const float> block) {
    if (!file_) return 0;
    const std::size_t room = MAX_SAMPLES - std::min(samples_, MAX_SAMPLES);
    const std::size_t n = std::min(block.size(), room);
    if (n == 0) return 0;

    buf_.resize(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        put16(buf_.data() + 2 * i, static_cast<std::uint16_t>(to_pcm16(block[i])));
    }
    const std::size_t written = std::fwrite(buf_.data(), 1, buf_.size(), file_);
    if (written == buf_.size()) {
        samples_ += static_cast<std::uint32_t>(n);
    } else {
        // Go back to the end of the good data: a partial block (maybe an odd
        // byte count) would otherwise shift every later sample by a byte.
        const std::uint64_t good_end = data_end(samples_);
        // With 100 good samples the data ends at 244; a failed write of 51 bytes puts junk up to
        // 295. The maximum is kept because a later failure may reach less far.
        junk_end_ = std::max(junk_end_, good_end + written);
        std::clearerr(file_);
        platform::seek_to(file_, good_end);
    }
    // Counts the samples that fit, even after a failed write; samples() tells how many were
    // stored.
    return n;
}

void WavWriter::finish() {
    if (!file_) return;
    const auto h = header(samples_);
    // Without a successful seek the header would land among the samples.
    if (platform::seek_to(file_, 0)) std::fwrite(h.data(), 1, h.size(), file_);
    // Drop what failed writes left after the last good sample.
    if (junk_end_ > data_end(samples_)) platform::truncate_to(file_, data_end(samples_));
    std::fclose(file_);
    // Makes a second finish, a later write and the destructor leave the closed file alone.
    file_ = nullptr;
}

} // namespace zeb
