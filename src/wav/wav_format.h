#pragma once
// What read_wav and WavStream share: the header walk and the sample codings.
#include "util/result.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace zeb::wav_detail {

constexpr std::uint32_t OUT_RATE = 11025;
// Below this rate a tiny file would upsample into an enormous list (a
// declared rate of 1 Hz multiplies it by 11025); no real recording is that slow.
constexpr std::uint32_t MIN_RATE = 1000;

inline std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

inline std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline bool id_is(const std::uint8_t* p, const char (&id)[5]) {
    return std::memcmp(p, id, 4) == 0;
}

inline std::string decimal(unsigned long v) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

enum class Coding { None, U8, S16, S24, S32, F32 };

inline float decode(Coding c, const std::uint8_t* p) {
    switch (c) {
    case Coding::U8:
        return static_cast<float>(static_cast<int>(p[0]) - 128) / 128.0f;
    case Coding::S16:
        return static_cast<float>(static_cast<std::int16_t>(u16(p))) / 32768.0f;
    case Coding::S24: {
        // Place the three bytes at the top of 32 bits so that the shift sign-extends.
        const auto top = static_cast<std::int32_t>((static_cast<std::uint32_t>(p[0]) << 8) |
                                                   (static_cast<std::uint32_t>(p[1]) << 16) |
                                                   (static_cast<std::uint32_t>(p[2]) << 24));
        return static_cast<float>(top >> 8) / 8388608.0f;
    }
    case Coding::S32:
        return static_cast<float>(static_cast<std::int32_t>(u32(p))) / 2147483648.0f;
    case Coding::F32:
        return std::bit_cast<float>(u32(p));
    case Coding::None:
        break;
    }
    return 0.0f;
}

// Where the samples are and how they are stored.
struct Layout {
    std::uint32_t rate = 0;
    Coding coding = Coding::None; // None when there is not one whole frame
    std::uint64_t data_pos = 0;   // first byte of the first frame
    std::uint64_t frame = 1;      // bytes per frame; the first sample is the one used
    std::uint64_t frames = 0;
};

// What the chunks of a file declare; a later chunk replaces an earlier one.
struct Chunks {
    bool have_fmt = false;
    unsigned tag = 0;
    unsigned channels = 1;
    std::uint32_t rate = 0;
    unsigned bits = 0;
    bool have_data = false;
    std::uint64_t data_pos = 0;
    std::uint64_t data_len = 0;

    void format(const std::uint8_t* b, std::uint64_t usable) {
        have_fmt = true;
        tag = u16(b);
        if (tag == 0xFFFE && usable >= 26) tag = u16(b + 24);
        channels = u16(b + 2);
        if (channels == 0) channels = 1;
        rate = u32(b + 4);
        bits = u16(b + 14);
    }
};

inline Coding coding_of(unsigned tag, unsigned bits) {
    if (tag == 1 && bits == 8) return Coding::U8;
    if (tag == 1 && bits == 16) return Coding::S16;
    if (tag == 1 && bits == 24) return Coding::S24;
    if (tag == 1 && bits == 32) return Coding::S32;
    if (tag == 3 && bits == 32) return Coding::F32;
    return Coding::None;
}

// The header walk on a file of `size` bytes. `at(pos, n)` gives the n bytes
// at pos (pos + n <= size), or nullptr when they cannot be read; then the
// walk stops and returns `io_error`, which the caller fills.
template <class At>
Result<Layout> find_layout(std::uint64_t size, At at, const Error& io_error) {
    const std::uint8_t* d = size >= 12 ? at(0, 12) : nullptr;
    if (size >= 12 && !d) return io_error;
    if (size < 12 || !id_is(d, "RIFF") || !id_is(d + 8, "WAVE")) return Error{"non è un file WAV"};
    if (size < 20) return Error{"formato mancante"};

    // Declared sizes are never trusted beyond the end of the file.
    Chunks c;
    for (std::uint64_t pos = 12; pos + 8 <= size;) {
        const std::uint64_t body = pos + 8;
        const std::uint8_t* h = at(pos, static_cast<std::size_t>(std::min<std::uint64_t>(size - pos, 8 + 26)));
        if (!h) return io_error;
        const std::uint64_t declared = u32(h + 4);
        const std::uint64_t usable = std::min(declared, size - body);
        if (id_is(h, "fmt ") && usable >= 16) {
            c.format(h + 8, usable);
        } else if (id_is(h, "data")) {
            c.have_data = true;
            c.data_pos = body;
            c.data_len = usable;
        }
        pos = body + declared + (declared & 1u);
    }

    if (!c.have_fmt) return Error{"formato mancante"};
    if (!c.have_data) return Error{"dati audio mancanti"};
    if (c.rate < MIN_RATE) return Error{"formato WAV non gestito (frequenza " + decimal(c.rate) + " Hz)"};
    Layout l;
    l.rate = c.rate;
    l.data_pos = c.data_pos;
    l.frame = std::max<std::uint64_t>(c.bits / 8, 1) * c.channels;
    l.frames = c.data_len / l.frame;
    if (l.frames == 0) return l; // no samples: no format test
    l.coding = coding_of(c.tag, c.bits);
    if (l.coding == Coding::None)
        return Error{"formato WAV non gestito (tipo " + decimal(c.tag) + ", " + decimal(c.bits) + " bit)"};
    return l;
}

// Bytes of the one sample read from each frame.
inline std::size_t sample_bytes(Coding c) {
    switch (c) {
    case Coding::U8:
        return 1;
    case Coding::S16:
        return 2;
    case Coding::S24:
        return 3;
    case Coding::S32:
    case Coding::F32:
        return 4;
    case Coding::None:
        break;
    }
    return 0;
}

// floor(count / r) in whole numbers: in floating point 96000 samples at
// 96000 Hz would come out one short of a second.
inline std::uint64_t out_count(std::uint64_t frames, std::uint32_t rate) {
    if (rate == OUT_RATE) return frames;
    // A data chunk holds less than 2^32 frames, so frames * 11025 fits 64 bits.
    return frames * OUT_RATE / rate;
}

} // namespace zeb::wav_detail
