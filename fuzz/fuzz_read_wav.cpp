// Any byte string must give samples or an error text: no crash, no read
// outside the input, no allocation out of proportion to it. The streaming
// reader, given the same bytes as a file, must give the very same samples
// (bit for bit) or the very same error.
#include "wav/wav.h"
#include "wav/wav_stream.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// One scratch file for the run, removed at exit.
struct Scratch {
    std::filesystem::path path;
    Scratch() {
        std::string t = (std::filesystem::temp_directory_path() / "zeb-fuzz-wav-XXXXXX").string();
        const int fd = ::mkstemp(t.data());
        if (fd < 0) std::abort();
        ::close(fd);
        path = t;
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

const std::filesystem::path& scratch() {
    static const Scratch s;
    return s.path;
}

std::vector<float> stream_all(zeb::WavStream& s, std::size_t block) {
    std::vector<float> out, buf(block);
    for (;;) {
        auto n = s.read(buf);
        if (!n) std::abort();
        out.insert(out.end(), buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n.value()));
        if (n.value() < block) return out;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = zeb::parse_wav(std::span<const std::uint8_t>(data, size));
    if (result.ok()) {
        // Touch the output so a bad length shows up under the sanitizer.
        volatile float sink = 0.0f;
        for (float v : result.value())
            sink = sink + v;
        (void)sink;
    }

    std::FILE* f = std::fopen(scratch().c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    auto s = zeb::WavStream::open(scratch());
    if (s.ok() != result.ok()) std::abort();
    if (!s.ok()) {
        if (s.error() != result.error()) std::abort();
        return 0;
    }
    const std::vector<float> got = stream_all(s.value(), 1 + size % 300);
    const std::vector<float>& want = result.value();
    if (got.size() != want.size()) std::abort();
    if (!got.empty() && std::memcmp(got.data(), want.data(), got.size() * sizeof(float)) != 0) std::abort();
    return 0;
}
