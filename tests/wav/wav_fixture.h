/*
 * Serialises chunks into RIFF bytes, with ways to make them wrong on purpose. The helpers for
 * format and data return a Chunk, which a test may alter before passing it to riff; only there are
 * size fields and pad bytes added. All numbers pass through put_le, so the bytes do not depend on
 * the host's byte order.
 */
#pragma once
// Builds small WAV files in memory, chunk by chunk, for the reader's tests.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace zeb::test {

using Bytes = std::vector<std::uint8_t>;

// Lowest byte first, and higher bytes are dropped: 0x2B11 with size 2 gives 11 2B. The size may be
// at most 8, the width of v.
inline void put_le(Bytes& b, std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

struct Chunk {
    std::string id;
    Bytes body;
    std::optional<std::uint32_t> declared{}; // size field when it lies
    bool pad = true;                         // add the pad byte after an odd body
};

inline Bytes riff(const std::vector<Chunk>& chunks, const char* form = "WAVE") {
    Bytes body;
    for (int i = 0; i < 4; ++i)
        body.push_back(static_cast<std::uint8_t>(form[i]));
    for (const auto& c : chunks) {
        for (char ch : c.id)
            body.push_back(static_cast<std::uint8_t>(ch));
        // A declared size replaces this field only; the body is still written whole.
        put_le(body, c.declared.value_or(static_cast<std::uint32_t>(c.body.size())), 4);
        for (auto v : c.body)
            body.push_back(v);
        // The pad byte is not counted in the chunk's own size, but it does count in the RIFF size
        // below.
        if (c.pad && c.body.size() % 2 == 1) body.push_back(0);
    }
    Bytes b = {'R', 'I', 'F', 'F'};
    // Counts the form name and the real bytes of all chunks, so it stays true even when a chunk's
    // own size lies.
    put_le(b, body.size(), 4);
    for (auto v : body)
        b.push_back(v);
    return b;
}

inline Chunk fmt(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits) {
    Bytes b;
    // Whole bytes only: 12 bits count as 1 byte per sample.
    const unsigned align = channels * (bits / 8);
    put_le(b, tag, 2);
    put_le(b, channels, 2);
    put_le(b, rate, 4);
    put_le(b, std::uint64_t{rate} * align, 4);
    put_le(b, align, 2);
    put_le(b, bits, 2);
    return {"fmt ", b};
}

// WAVE_FORMAT_EXTENSIBLE with the given sub-format; the GUID's tail is the
// usual one.
inline Chunk fmt_ext(unsigned sub, unsigned channels, std::uint32_t rate, unsigned bits) {
    Chunk c = fmt(0xFFFE, channels, rate, bits);
    // 22 is what follows this field: 2 for valid bits, 4 for the mask, 2 for the sub-format and 14
    // for the tail.
    put_le(c.body, 22, 2);   // extension size
    put_le(c.body, bits, 2); // valid bits
    put_le(c.body, 0x4, 4);  // channel mask
    put_le(c.body, sub, 2);
    const std::uint8_t tail[] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    c.body.insert(c.body.end(), std::begin(tail), std::end(tail));
    return c;
}

inline Chunk data(Bytes body) {
    return {"data", std::move(body)};
}

inline Bytes pcm16(const std::vector<int>& v) {
    Bytes b;
    // The cast keeps the low 16 bits, so -1 becomes FF FF.
    for (int x : v)
        put_le(b, static_cast<std::uint16_t>(x), 2);
    return b;
}

inline Bytes f32(const std::vector<float>& v) {
    Bytes b;
    for (float x : v) {
        std::uint32_t u;
        std::memcpy(&u, &x, 4);
        put_le(b, u, 4);
    }
    return b;
}

} // namespace zeb::test
