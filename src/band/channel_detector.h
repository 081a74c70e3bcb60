#pragma once
// Either decoder behind one face for a band channel: samples in blocks,
// characters out.
#include "dsp/demodulator.h"
#include "dsp/sensitive_demodulator.h"
#include "settings/settings.h" // Decoder

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace zeb {

class ChannelDetector {
public:
    ChannelDetector(Decoder decoder, const DemodSettings& s, CodeSet codeset, bool uos);
    // Samples at 11025 Hz; the characters decoded are appended to `out`.
    void process(std::span<const double> samples, std::vector<char32_t>& out);
    void set_codes(CodeSet codeset, bool uos);
    std::uint64_t char_count() const;

private:
    std::variant<Demodulator, SensitiveDemodulator> d_;
};

} // namespace zeb
