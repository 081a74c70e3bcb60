#pragma once
// The band decoder: every RTTY pair of the operator's shift and speed in the
// receiver's tuning range gets a channel of its own (front end, decoder,
// AFC, text), opened when the spectrum shows the pair and closed after 30 s
// without a character. One thread runs it; it knows nothing of threads.
#include "band/channel_text.h"
#include "band/front_end.h"
#include "dsp/demod_settings.h"
#include "dsp/detector.h"
#include "settings/settings.h" // Decoder
#include "spectrum/afc.h"
#include "spectrum/spectrum.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace zeb {

struct BandConfig {
    DemodSettings demod; // shift, speed, polarity, squelch, AFC ... of the main receiver; its Mark is not used
    Decoder decoder = Decoder::Standard;
    CodeSet codeset = CodeSet::Us;
    bool uos = true;
    std::string my_call; // never taken as the call heard
    bool operator==(const BandConfig&) const = default;
};

// One channel as the band list shows it.
struct ChannelView {
    std::uint64_t id = 0;
    double mark = 0;    // lower tone, audio Hz (the main receiver's `mark` to copy it)
    int snr_db = 0;     // in 2500 Hz
    std::string call;   // last call heard, or empty
    bool cq = false;    // its last line called CQ
    std::string tail;   // the last 40 characters, line ends as spaces
    std::vector<std::string> lines; // the finished lines kept, then the one under way if it holds text
    std::uint64_t chars = 0;
};

struct BandLine {
    std::uint64_t channel = 0;
    double mark = 0;
    double start_s = 0; // seconds from the first sample to the line's first character
    std::string text;
};

struct BandCall {
    std::uint64_t channel = 0;
    double mark = 0;
    std::string call;
    bool cq = false;
    int snr_db = 0;
    double at_s = 0;
};

class BandEvents {
public:
    virtual ~BandEvents() = default;
    virtual void on_line(const BandLine&) {}
    virtual void on_call(const BandCall&) {}
    virtual void on_open(std::uint64_t /*channel*/, double /*mark*/, double /*at_s*/) {}
    virtual void on_close(std::uint64_t /*channel*/, double /*mark*/, double /*at_s*/) {}
};

class BandDecoder {
public:
    static constexpr std::size_t MAX_CHANNELS = 20;
    static constexpr double CLOSE_AFTER_S = 30;
    // A new channel decodes from this long before its pair was found, so
    // that the characters sent while the spectrum made sure are not lost.
    static constexpr double LOOKBACK_S = 3;
    static constexpr unsigned OPEN_ROWS = 8; // rows a pair must show before a channel opens

    explicit BandDecoder(const BandConfig& config);
    ~BandDecoder();
    BandDecoder(const BandDecoder&) = delete;
    BandDecoder& operator=(const BandDecoder&) = delete;

    // Another shift, speed, polarity or decoder closes every channel; the
    // code set and unshift-on-space reach the open ones.
    void configure(const BandConfig& config);
    const BandConfig& config() const { return config_; }
    void process(std::span<const float> samples);
    // The end of the input: lines under way come out as finished.
    void flush();

    std::vector<ChannelView> channels() const; // by Mark, lowest first
    std::size_t channel_count() const { return channels_.size(); }
    std::uint64_t opened_count() const { return next_id_ - 1; } // channels opened so far
    double now_s() const;
    BandEvents* events = nullptr; // not owned

private:
    struct Channel;
    struct Tentative {
        double mark = 0;
        unsigned hits = 0, misses = 0;
    };
    void run_channel(Channel& ch);
    void row_step();
    void follow_pairs(Channel& ch);
    void close_quiet_and_twins();
    void close_cross_pairs();
    void find_new();
    bool taken(double mark) const;
    void open(double mark);
    void close(std::size_t i);
    double mark_hi() const { return 2700.0 - config_.demod.shift; }
    bool active() const;

    BandConfig config_;
    DemodSettings channel_settings_; // what each channel's decoder is given
    std::shared_ptr<const FrontEndShape> shape_;
    Spectrum spectrum_;
    SampleHistory history_;
    std::vector<std::unique_ptr<Channel>> channels_;
    std::vector<Tentative> tentatives_;
    std::uint64_t next_id_ = 1;
    std::array<float, 1024> buf_{}; // one channel's decoder input at a time
    DetectorBlock block_;           // and what its decoder made of it
};

} // namespace zeb
