// Any byte string must give samples or an error text: no crash, no read
// outside the input, no allocation out of proportion to it.
#include "wav/wav.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto result = zeb::parse_wav(std::span<const std::uint8_t>(data, size));
    if (result.ok()) {
        // Touch the output so a bad length shows up under the sanitizer.
        volatile float sink = 0.0f;
        for (float v : result.value())
            sink = sink + v;
        (void)sink;
    }
    return 0;
}
