#include "band/front_end.h"

#include "dsp/baudot.h" // SAMPLE_RATE
#include "dsp/demodulator.h" // lowpass_taps

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace zeb {

SampleHistory::SampleHistory(std::size_t keep) : buf_(keep + 16384), keep_(keep) {}

void SampleHistory::append(std::span<const float> samples) {
    std::size_t n = samples.size();
    const float* src = samples.data();
    while (n > 0) {
        if (size_ == buf_.size()) {
            // Full: the newest `keep_` samples move to the front.
            const std::size_t drop = size_ - keep_;
            std::memmove(buf_.data(), buf_.data() + drop, keep_ * sizeof(float));
            base_ += drop;
            size_ = keep_;
        }
        const std::size_t take = std::min(n, buf_.size() - size_);
        std::memcpy(buf_.data() + size_, src, take * sizeof(float));
        size_ += take;
        src += take;
        n -= take;
    }
}

namespace {

// Blackman-windowed taps reach full stop-band attenuation over about 5.5
// divided by the taps' count of the rate.
std::size_t taps_for(double transition, double rate, std::size_t most) {
    const auto n = static_cast<std::size_t>(std::ceil(5.5 * rate / std::max(transition, 1.0)));
    return std::min(n | 1u, most);
}

std::vector<float> to_float(const std::vector<double>& t) {
    return std::vector<float>(t.begin(), t.end());
}

} // namespace

std::shared_ptr<const FrontEndShape> front_end_shape(double shift, double baud) {
    auto s = std::make_shared<FrontEndShape>();
    const double rate = SAMPLE_RATE;
    // The pair with its keying sidebands passes; a neighbour's tone a
    // little over one baud beyond the outer tones is cut.
    const double transition = std::max(0.55 * baud, 0.15 * shift);
    s->pass = shift / 2 + 0.45 * baud;
    s->stop = s->pass + transition;
    // The low rate: about four times the stop edge, so that what folds
    // into the channel filter's band lies far out for the mixing filter.
    s->decim = static_cast<unsigned>(std::clamp(std::floor(rate / (4.2 * s->stop)), 1.0, 64.0));
    s->low_rate = rate / s->decim;
    const double fold = s->low_rate - s->stop; // nearest frequency that folds onto the stop edge
    const std::size_t n1 = taps_for(fold - s->stop, rate, 2047);
    s->mix_lowpass = to_float(lowpass_taps(n1, s->low_rate / 2, rate));
    const std::size_t n2 = taps_for(s->stop - s->pass, s->low_rate, 1023);
    s->channel = to_float(lowpass_taps(n2, (s->pass + s->stop) / 2, s->low_rate));
    return s;
}

ChannelFrontEnd::ChannelFrontEnd(std::shared_ptr<const FrontEndShape> shape, double centre_hz,
                                 const SampleHistory& h, std::uint64_t start)
    : shape_(std::move(shape)), centre_(centre_hz) {
    const std::size_t n1 = shape_->mix_lowpass.size();
    pos_ = std::max(start, h.begin() + n1);
    const std::size_t n2 = shape_->channel.size();
    ring_re_.assign(2 * n2, 0.0f);
    ring_im_.assign(2 * n2, 0.0f);
    make_taps();
}

void ChannelFrontEnd::retune(double centre_hz) {
    if (centre_hz == centre_) return;
    centre_ = centre_hz;
    make_taps();
}

// h[k] e^(jwk) for the sample k before the newest, stored oldest first.
void ChannelFrontEnd::make_taps() {
    const std::vector<float>& h = shape_->mix_lowpass;
    const std::size_t n = h.size();
    const double w = 2 * std::numbers::pi * centre_ / SAMPLE_RATE;
    tap_re_.resize(n);
    tap_im_.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double a = w * static_cast<double>(k);
        tap_re_[n - 1 - k] = static_cast<float>(h[k] * std::cos(a));
        tap_im_[n - 1 - k] = static_cast<float>(h[k] * std::sin(a));
    }
    const double a = w * shape_->decim;
    step_re_ = std::cos(a);
    step_im_ = -std::sin(a);
}

// One low-rate output from the samples up to pos_: mixed, decimated and
// through the channel filter.
void ChannelFrontEnd::decimate(const SampleHistory& h) {
    const std::size_t n1 = tap_re_.size();
    const float* x = h.at(pos_ + 1 - n1);
    float sr = 0, si = 0;
    for (std::size_t j = 0; j < n1; ++j) {
        sr += tap_re_[j] * x[j];
        si += tap_im_[j] * x[j];
    }
    // Times the mixer's phasor, which then turns on, kept at unit length.
    const double zr = sr * rot_re_ - si * rot_im_, zi = sr * rot_im_ + si * rot_re_;
    const double nr = rot_re_ * step_re_ - rot_im_ * step_im_, ni = rot_re_ * step_im_ + rot_im_ * step_re_;
    const double g = 1.5 - 0.5 * (nr * nr + ni * ni);
    rot_re_ = nr * g;
    rot_im_ = ni * g;

    const std::vector<float>& c = shape_->channel;
    const std::size_t n2 = c.size();
    ring_re_[ring_pos_] = ring_re_[ring_pos_ + n2] = static_cast<float>(zr);
    ring_im_[ring_pos_] = ring_im_[ring_pos_ + n2] = static_cast<float>(zi);
    ring_pos_ = ring_pos_ + 1 == n2 ? 0 : ring_pos_ + 1;
    const float* rr = ring_re_.data() + ring_pos_; // oldest first
    const float* ri = ring_im_.data() + ring_pos_;
    float yr = 0, yi = 0;
    for (std::size_t j = 0; j < n2; ++j) {
        yr += c[j] * rr[j];
        yi += c[j] * ri[j];
    }
    prev_re_ = cur_re_;
    prev_im_ = cur_im_;
    cur_re_ = yr;
    cur_im_ = yi;
}

std::size_t ChannelFrontEnd::run(const SampleHistory& h, std::span<float> out) {
    // e^(j 2 pi k / 8), times 2 for the half the mixing took.
    static constexpr double R = 1.4142135623730951;
    static constexpr double carrier_re[8] = {2, R, 0, -R, -2, -R, 0, R};
    static constexpr double carrier_im[8] = {0, R, 2, R, 0, -R, -2, -R};
    const unsigned d = shape_->decim;
    const double inv_d = 1.0 / d;
    std::size_t n = 0;
    for (; n < out.size() && pos_ < h.end(); ++n, ++pos_) {
        if (phase_ == 0) decimate(h);
        // Between the last two low-rate outputs, one output late.
        const double t = phase_ * inv_d;
        const double yr = prev_re_ + t * (cur_re_ - prev_re_);
        const double yi = prev_im_ + t * (cur_im_ - prev_im_);
        const std::size_t k = pos_ & 7u;
        out[n] = static_cast<float>(yr * carrier_re[k] - yi * carrier_im[k]);
        phase_ = phase_ + 1 == d ? 0 : phase_ + 1;
    }
    return n;
}

} // namespace zeb
