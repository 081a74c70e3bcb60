#include "wav/wav.h"
#include "platform/stdio_files.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

namespace zeb {

namespace {

constexpr std::uint32_t OUT_RATE = 11025;
// Below this rate a tiny file would upsample into an enormous list (a
// declared rate of 1 Hz multiplies it by 11025); no real recording is that slow.
constexpr std::uint32_t MIN_RATE = 1000;

std::uint16_t u16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t u32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool id_is(const std::uint8_t* p, const char (&id)[5]) {
    return std::memcmp(p, id, 4) == 0;
}

std::string decimal(unsigned long v) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

Error unsupported(unsigned tag, unsigned bits) {
    return Error{"formato WAV non gestito (tipo " + decimal(tag) + ", " + decimal(bits) + " bit)"};
}

Error bad_rate(std::uint32_t rate) {
    return Error{"formato WAV non gestito (frequenza " + decimal(rate) + " Hz)"};
}

enum class Coding { U8, S16, S24, S32, F32 };

float decode(Coding c, const std::uint8_t* p) {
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
    }
    return 0.0f;
}

std::vector<float> resample(const std::vector<float>& s, std::uint32_t rate) {
    const double r = static_cast<double>(rate) / OUT_RATE;
    const auto count = s.size();
    // floor(count / r) in whole numbers: in floating point 96000 samples at
    // 96000 Hz would come out one short of a second.
    const auto out_count = static_cast<std::size_t>(std::uint64_t{count} * OUT_RATE / rate);
    std::vector<float> out(out_count);
    for (std::size_t m = 0; m < out_count; ++m) {
        const double x = static_cast<double>(m) * r;
        const auto i = std::min(static_cast<std::size_t>(x), count - 1);
        const double a = s[i];
        const double b = i + 1 < count ? s[i + 1] : a;
        out[m] = static_cast<float>(a + (b - a) * (x - static_cast<double>(i)));
    }
    return out;
}

} // namespace

Result<std::vector<float>> parse_wav(std::span<const std::uint8_t> bytes) {
    const std::size_t size = bytes.size();
    const std::uint8_t* d = bytes.data();
    if (size < 12 || !id_is(d, "RIFF") || !id_is(d + 8, "WAVE")) return Error{"non è un file WAV"};
    if (size < 20) return Error{"formato mancante"};

    bool have_fmt = false;
    unsigned tag = 0;
    unsigned channels = 1;
    std::uint32_t rate = 0;
    unsigned bits = 0;
    bool have_data = false;
    std::size_t data_pos = 0;
    std::size_t data_len = 0;

    // Declared sizes are never trusted beyond the end of the file.
    std::size_t pos = 12;
    while (pos + 8 <= size) {
        const std::uint8_t* h = d + pos;
        const std::size_t declared = u32(h + 4);
        const std::size_t body = pos + 8;
        const std::size_t usable = std::min(declared, size - body);
        const std::uint8_t* b = d + body;
        if (id_is(h, "fmt ") && usable >= 16) {
            have_fmt = true;
            tag = u16(b);
            if (tag == 0xFFFE && usable >= 26) tag = u16(b + 24);
            channels = u16(b + 2);
            if (channels == 0) channels = 1;
            rate = u32(b + 4);
            bits = u16(b + 14);
        } else if (id_is(h, "data")) {
            have_data = true;
            data_pos = body;
            data_len = usable;
        }
        pos = body + declared + (declared & 1u);
    }

    if (!have_fmt) return Error{"formato mancante"};
    if (!have_data) return Error{"dati audio mancanti"};
    if (rate < MIN_RATE) return bad_rate(rate);

    const std::size_t frame = std::max<std::size_t>(bits / 8, 1) * channels;
    const std::size_t frames = data_len / frame;
    if (frames == 0) return std::vector<float>{};

    Coding coding;
    if (tag == 1 && bits == 8)
        coding = Coding::U8;
    else if (tag == 1 && bits == 16)
        coding = Coding::S16;
    else if (tag == 1 && bits == 24)
        coding = Coding::S24;
    else if (tag == 1 && bits == 32)
        coding = Coding::S32;
    else if (tag == 3 && bits == 32)
        coding = Coding::F32;
    else
        return unsupported(tag, bits);

    std::vector<float> samples(frames);
    const std::uint8_t* p = d + data_pos;
    for (std::size_t i = 0; i < frames; ++i, p += frame)
        samples[i] = decode(coding, p);

    if (rate == OUT_RATE) return samples;
    return resample(samples, rate);
}

Result<std::vector<float>> read_wav(const std::filesystem::path& path) {
    std::FILE* f = platform::open_file(path, false);
    if (!f) return Error{std::strerror(errno)};
    // Read up to the end, whatever the file really holds: its size on disk is
    // only the first guess (one byte more, so that the end is seen at once).
    std::error_code ec;
    const auto on_disk = std::filesystem::file_size(path, ec);
    std::vector<std::uint8_t> bytes;
    std::size_t used = 0;
    std::size_t want = ec ? std::size_t{1} << 16 : static_cast<std::size_t>(on_disk) + 1;
    for (;;) {
        bytes.resize(used + want);
        const std::size_t got = std::fread(bytes.data() + used, 1, want, f);
        used += got;
        if (got < want) break;
        want = std::max<std::size_t>(std::min<std::size_t>(used, std::size_t{1} << 26), 1 << 16);
    }
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (failed) return Error{std::strerror(err)};
    bytes.resize(used);
    return parse_wav(bytes);
}

} // namespace zeb
