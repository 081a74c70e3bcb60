/*
 * Runs a band channel through one of two decoders, chosen at construction and kept in a variant
 * for the object's life. std::visit passes each call to the one held, so the two need no common
 * base class.
 */
#include "band/channel_detector.h"

namespace zeb {

namespace {

// The index must match the order of the variant's types; a choice other than Sensitive takes index
// 0.
std::variant<Demodulator, SensitiveDemodulator> make(Decoder decoder, const DemodSettings& s) {
    if (decoder == Decoder::Sensitive) return std::variant<Demodulator, SensitiveDemodulator>(std::in_place_index<1>, s);
    return std::variant<Demodulator, SensitiveDemodulator>(std::in_place_index<0>, s);
}

} // namespace

ChannelDetector::ChannelDetector(Decoder decoder, const DemodSettings& s, CodeSet codeset, bool uos)
    : d_(make(decoder, s)) {
    set_codes(codeset, uos);
}

void ChannelDetector::process(std::span<const double> samples, std::vector<char32_t>& out) {
    // One dispatch per block; the sample loop is compiled for each decoder.
    std::visit(
        [&](auto& d) {
            for (double x : samples) d.process(x, out);
        },
        d_);
}

void ChannelDetector::set_codes(CodeSet codeset, bool uos) {
    std::visit([&](auto& d) { d.set_code(codeset, uos); }, d_);
}

std::uint64_t ChannelDetector::char_count() const {
    return std::visit([](const auto& d) { return d.char_count(); }, d_);
}

} // namespace zeb
