/*
 * Turns a whole WAV recording into a list of mono floats at 11025 Hz. parse_wav walks the header
 * of bytes in memory, decodes the first sample of each frame and resamples the complete list,
 * while read_wav lets WavStream do the same work block by block and only collects the result.
 */
#include "wav/wav.h"
#include "wav/wav_format.h"
#include "wav/wav_stream.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace zeb {

namespace {

using namespace wav_detail;

std::vector<float> resample(const std::vector<float>& s, std::uint32_t rate) {
    // Input samples per output sample: at 22050 Hz r is 2 and output 3 takes input 6; at 8000 Hz
    // it is about 0.726, so most outputs fall between two inputs.
    const double r = static_cast<double>(rate) / OUT_RATE;
    const auto count = s.size();
    const auto n = static_cast<std::size_t>(out_count(count, rate));
    std::vector<float> out(n);
    for (std::size_t m = 0; m < n; ++m) {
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
    // find_layout keeps pos + n within the size, so this never gives nullptr and the empty Error
    // below is not returned.
    const auto at = [&](std::uint64_t pos, std::size_t) { return bytes.data() + pos; };
    auto found = find_layout(bytes.size(), at, Error{});
    if (!found) return Error{found.error()};
    const Layout& l = found.value();
    if (l.frames == 0) return std::vector<float>{};

    std::vector<float> samples(static_cast<std::size_t>(l.frames));
    const std::uint8_t* p = bytes.data() + l.data_pos;
    for (std::size_t i = 0; i < samples.size(); ++i, p += l.frame)
        samples[i] = decode(l.coding, p);

    if (l.rate == OUT_RATE) return samples;
    return resample(samples, l.rate);
}

// The whole file through the streaming reader: the same header checks
// before any data, and only regular files (a FIFO would wait for a writer
// for good, /dev/zero would never end).
Result<std::vector<float>> read_wav(const std::filesystem::path& path) {
    auto s = WavStream::open(path);
    if (!s) return Error{s.error()};
    try {
        std::vector<float> out(static_cast<std::size_t>(s.value().size()));
        auto n = s.value().read(out);
        if (!n) return Error{n.error()};
        // A file that shrank after opening yields fewer samples than size() promised; the unused
        // tail is cut off.
        out.resize(n.value());
        return out;
    } catch (const std::bad_alloc&) {
        return Error{"memoria insufficiente"};
    } catch (const std::length_error&) {
        return Error{"memoria insufficiente"};
    }
}

} // namespace zeb
