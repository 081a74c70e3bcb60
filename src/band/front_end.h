#pragma once
// A band channel's front end. The band's samples are kept once, for all
// channels; each channel mixes its own pair down to zero, decimates, cuts
// its neighbours away with a sharp filter at the low rate, and hands its
// decoder the pair again at 11025 Hz, centred on a fixed frequency: the
// decoder stays tuned for good while the channel's AFC retunes the mixer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace zeb {

// The band's recent samples with their running index, the last `keep` of
// them at least, contiguous from any index held up to the newest.
class SampleHistory {
public:
    explicit SampleHistory(std::size_t keep);
    void append(std::span<const float> samples);
    std::uint64_t begin() const { return base_; }
    std::uint64_t end() const { return base_ + size_; }
    // Sample i, begin() <= i < end(); the samples after it follow in memory.
    const float* at(std::uint64_t i) const { return buf_.data() + (i - base_); }

private:
    std::vector<float> buf_;
    std::size_t keep_;
    std::uint64_t base_ = 0; // index of buf_[0]
    std::size_t size_ = 0;
};

// The filters of every channel of one shift and speed, designed once.
struct FrontEndShape {
    unsigned decim = 1;        // 11025 Hz / decim is the low rate
    double low_rate = 0;       // Hz
    double pass = 0, stop = 0; // the channel filter's edges, Hz from the pair's centre
    std::vector<float> mix_lowpass; // before decimation, at 11025 Hz
    std::vector<float> channel;     // at the low rate
};

// Widest shift the channels take: the pair, centred on the fixed frequency,
// must stay inside the decoders' band.
inline constexpr double MAX_CHANNEL_SHIFT = 1000.0;

std::shared_ptr<const FrontEndShape> front_end_shape(double shift, double baud);

class ChannelFrontEnd {
public:
    // The pair's centre the decoder sees: 11025 / 8 Hz, so that the carrier
    // back up is a table of eight values.
    static constexpr double VIRTUAL_CENTRE = 11025.0 / 8.0;

    // From sample `start` on (no earlier than the history and the filter allow).
    ChannelFrontEnd(std::shared_ptr<const FrontEndShape> shape, double centre_hz, const SampleHistory& h,
                    std::uint64_t start);
    void retune(double centre_hz);
    double centre() const { return centre_; }
    // Decoder input for the history's samples from position() on, at most
    // out.size() of them; returns how many were written.
    std::size_t run(const SampleHistory& h, std::span<float> out);
    std::uint64_t position() const { return pos_; }

private:
    void make_taps();
    void decimate(const SampleHistory& h);

    std::shared_ptr<const FrontEndShape> shape_;
    double centre_ = 0;
    std::uint64_t pos_ = 0;
    unsigned phase_ = 0; // samples since the last low-rate output
    // The mixing low-pass as complex taps, oldest sample first.
    std::vector<float> tap_re_, tap_im_;
    double rot_re_ = 1, rot_im_ = 0;   // the mixer's phasor at the last low-rate output
    double step_re_ = 1, step_im_ = 0; // its turn per low-rate output
    // The channel filter's input, stored twice in a row.
    std::vector<float> ring_re_, ring_im_;
    std::size_t ring_pos_ = 0;
    float prev_re_ = 0, prev_im_ = 0, cur_re_ = 0, cur_im_ = 0; // the last two low-rate outputs
};

} // namespace zeb
