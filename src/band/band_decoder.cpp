#include "band/band_decoder.h"

#include "band/pair_finder.h"
#include "dsp/baudot.h" // SAMPLE_RATE
#include "dsp/demodulator.h"
#include "dsp/sensitive_demodulator.h"

#include <algorithm>
#include <cmath>

namespace zeb {

namespace {

constexpr double RATE = SAMPLE_RATE;
constexpr double MARK_LO = 200.0; // the lowest Mark the main receiver tunes to
constexpr double TRACK_HZ = 12.0; // a pair's peak moves less than this between rows
constexpr std::size_t KEEP = static_cast<std::size_t>(BandDecoder::LOOKBACK_S * RATE) + 4096;

std::unique_ptr<Detector> channel_detector(const BandConfig& c, const DemodSettings& s) {
    std::unique_ptr<Detector> d;
    if (c.decoder == Decoder::Sensitive)
        d = std::make_unique<SensitiveDemodulator>(s);
    else
        d = std::make_unique<Demodulator>(s);
    d->set_code(c.codeset, c.uos);
    return d;
}

std::uint64_t samples_of(double seconds) {
    return static_cast<std::uint64_t>(seconds * RATE);
}

} // namespace

struct BandDecoder::Channel {
    Channel(std::uint64_t id_, double mark_, std::shared_ptr<const FrontEndShape> shape, const SampleHistory& h,
            std::uint64_t start, const BandConfig& c, const DemodSettings& s)
        : id(id_), mark(mark_), fe(std::move(shape), mark_ + c.demod.shift / 2, h, start),
          det(channel_detector(c, s)), text(c.my_call), last_char(h.end()) {}
    std::uint64_t id;
    double mark; // lower tone
    ChannelFrontEnd fe;
    std::unique_ptr<Detector> det;
    ChannelText text;
    AfcState afc;
    double snr_lin = -1; // smoothed SNR as a power ratio; < 0 until measured
    std::uint64_t last_char; // sample index of the last character (or of the opening)
    std::uint64_t chars = 0;

    int snr_db() const { return snr_lin > 0 ? static_cast<int>(std::lround(10 * std::log10(snr_lin))) : 0; }
};

BandDecoder::BandDecoder(const BandConfig& config) : history_(KEEP) {
    block_.chars.reserve(64);
    configure(config);
}

BandDecoder::~BandDecoder() = default;

bool BandDecoder::active() const {
    const DemodSettings& d = config_.demod;
    return d.shift >= 10 && d.shift <= MAX_CHANNEL_SHIFT && d.baud >= 1 && d.baud <= 300;
}

void BandDecoder::configure(const BandConfig& config) {
    const DemodSettings& a = config_.demod;
    const DemodSettings& b = config.demod;
    const bool same_air = shape_ && a.shift == b.shift && a.baud == b.baud && a.reverse == b.reverse &&
                          config_.decoder == config.decoder;
    const bool same_decoding = same_air && a.atc == b.atc && a.squelch == b.squelch && a.majority == b.majority &&
                               a.ignore_frame_error == b.ignore_frame_error && a.iir_bw == b.iir_bw &&
                               a.smooth_fc == b.smooth_fc && a.limiter == b.limiter && a.atc_time == b.atc_time &&
                               config_.my_call == config.my_call;
    config_ = config;
    if (same_decoding) {
        for (auto& ch : channels_) ch->det->set_code(config.codeset, config.uos);
        return;
    }
    // The channels were opened for other signals, or decode otherwise: anew.
    while (!channels_.empty()) close(channels_.size() - 1);
    tentatives_.clear();
    channel_settings_ = config.demod;
    channel_settings_.mark = ChannelFrontEnd::VIRTUAL_CENTRE - config.demod.shift / 2;
    channel_settings_.afc = false; // the front end follows the pair
    channel_settings_.bpf = false; // and cuts the neighbours
    if (active()) shape_ = front_end_shape(config.demod.shift, config.demod.baud);
}

double BandDecoder::now_s() const {
    return static_cast<double>(history_.end()) / RATE;
}

void BandDecoder::process(std::span<const float> samples) {
    while (!samples.empty()) {
        // Up to the next spectrum row, so that each row's work sees the
        // channels as far as the row.
        const std::size_t take = std::min(samples.size(), FFT_HOP - spectrum_.hop);
        // Bounded at the door, as the receiver's are: a NaN or a huge click
        // would stay in the filters' history and the shared samples.
        std::array<float, FFT_HOP> bounded;
        bool row = false;
        for (std::size_t i = 0; i < take; ++i) {
            bounded[i] = static_cast<float>(bound_sample(samples[i]));
            row = spectrum_.push(bounded[i]) || row;
        }
        history_.append(std::span<const float>(bounded.data(), take));
        samples = samples.subspan(take);
        if (!active()) continue;
        for (auto& ch : channels_) run_channel(*ch);
        if (row) {
            spectrum_.clear_rows(); // only the smoothed power is used
            row_step();
        }
    }
}

void BandDecoder::run_channel(Channel& ch) {
    while (ch.fe.position() < history_.end()) {
        const std::uint64_t first = ch.fe.position();
        const std::size_t n = ch.fe.run(history_, buf_);
        ch.det->process_block(std::span<const float>(buf_.data(), n), block_);
        for (const DecodedChar& d : block_.chars) {
            const std::uint64_t when = first + d.at + 1;
            const double at = static_cast<double>(when) / RATE;
            ++ch.chars;
            ch.last_char = when;
            ChannelText::Step step = ch.text.push(d.c, at);
            if (!events) continue;
            if (step.call)
                events->on_call({ch.id, ch.mark, *step.call, ch.text.cq(), ch.snr_db(), at});
            if (step.line) events->on_line({ch.id, ch.mark, ch.text.line_start(), std::move(*step.line)});
        }
    }
}

void BandDecoder::row_step() {
    for (auto& ch : channels_) follow_pairs(*ch);
    close_quiet_and_twins();
    close_cross_pairs();
    find_new();
}

// The channel's own AFC and its SNR.
void BandDecoder::follow_pairs(Channel& ch) {
    const DemodSettings& d = config_.demod;
    if (d.afc) {
        // Narrower than the main receiver's may be: not onto a neighbour.
        const double w = std::clamp(d.afc_sweep, 5.0, d.shift / 3);
        const AfcStep step =
            afc_step(ch.afc, spectrum_.best_pair(ch.mark - w, ch.mark + w, d.shift), ch.mark, d.shift, d.afc_time);
        ch.afc = step.state;
        if (step.mark) {
            ch.mark = std::clamp(*step.mark, MARK_LO, mark_hi());
            ch.fe.retune(ch.mark + d.shift / 2);
        }
    }
    const double snr = std::pow(10.0, pair_snr_db(spectrum_, ch.mark, d.shift) / 10);
    ch.snr_lin = ch.snr_lin < 0 ? snr : ch.snr_lin + (snr - ch.snr_lin) * 0.05;
}

void BandDecoder::close_quiet_and_twins() {
    const std::uint64_t quiet = samples_of(CLOSE_AFTER_S);
    for (std::size_t i = channels_.size(); i-- > 0;)
        if (history_.end() - channels_[i]->last_char > quiet) close(i);
    // Two channels that drifted onto one station: the one that copied less goes.
    const double near = 0.4 * config_.demod.shift;
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        for (std::size_t j = i + 1; j < channels_.size(); ++j) {
            if (std::abs(channels_[i]->mark - channels_[j]->mark) >= near) continue;
            close(channels_[j]->chars > channels_[i]->chars ? i : j);
            return; // the rest next row
        }
    }
}

// Near an open channel, a cross pair between two open channels, or both
// its tones within the open channels' pairs.
bool BandDecoder::taken(double mark) const {
    const double shift = config_.demod.shift;
    bool below = false, above = false, low_in = false, high_in = false;
    for (const auto& ch : channels_) {
        if (std::abs(mark - ch->mark) < 0.4 * shift) return true;
        below = below || linked(ch->mark, mark, shift);
        above = above || linked(mark, ch->mark, shift);
        auto inside = [&](double f) { return f >= ch->mark - 20 && f <= ch->mark + shift + 20; };
        low_in = low_in || inside(mark);
        high_in = high_in || inside(mark + shift);
    }
    return (below && above) || (low_in && high_in);
}

// Channels opened on cross pairs (one station's Space with the next one's
// Mark) before both stations showed: of each run of linked channels, the
// every-other ones the run's ends leave; of an even run (two may yet be
// real, or one of each), only runs of four or more.
void BandDecoder::close_cross_pairs() {
    std::vector<std::size_t> order(channels_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return channels_[a]->mark < channels_[b]->mark; });
    const double shift = config_.demod.shift;
    std::vector<std::size_t> doomed;
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i + 1;
        while (j < order.size() && linked(channels_[order[j - 1]]->mark, channels_[order[j]]->mark, shift)) ++j;
        if (j - i >= 3) {
            std::vector<double> weight;
            for (std::size_t k = i; k < j; ++k) weight.push_back(static_cast<double>(channels_[order[k]]->chars));
            const std::vector<bool> keep = keep_in_run(weight);
            for (std::size_t k = i; k < j; ++k)
                if (!keep[k - i]) doomed.push_back(order[k]);
        }
        i = j;
    }
    std::sort(doomed.rbegin(), doomed.rend());
    for (std::size_t i : doomed) close(i);
}

void BandDecoder::find_new() {
    const std::vector<PairPeak> peaks = find_pairs(spectrum_, MARK_LO, mark_hi(), config_.demod.shift);
    for (Tentative& t : tentatives_) ++t.misses;
    for (const PairPeak& p : peaks) {
        if (taken(p.mark)) continue;
        // A keyed pair's peak wanders by its sidebands from row to row.
        auto t = std::find_if(tentatives_.begin(), tentatives_.end(),
                              [&](const Tentative& x) { return std::abs(x.mark - p.mark) <= TRACK_HZ; });
        if (t == tentatives_.end()) {
            tentatives_.push_back({p.mark, 1, 0});
            continue;
        }
        t->mark += (p.mark - t->mark) / 4;
        t->misses = 0;
        ++t->hits;
    }
    std::erase_if(tentatives_, [](const Tentative& t) { return t.misses > 2; });
    for (std::size_t i = 0; i < tentatives_.size();) {
        const Tentative t = tentatives_[i];
        if (t.hits >= OPEN_ROWS && channels_.size() < MAX_CHANNELS && !taken(t.mark)) {
            open(t.mark);
            tentatives_.erase(tentatives_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void BandDecoder::open(double mark) {
    const std::uint64_t back = samples_of(LOOKBACK_S);
    const std::uint64_t start = history_.end() > back ? history_.end() - back : 0;
    channels_.push_back(std::make_unique<Channel>(next_id_++, std::round(mark), shape_, history_, start, config_,
                                                  channel_settings_));
    if (events) events->on_open(channels_.back()->id, channels_.back()->mark, now_s());
    run_channel(*channels_.back());
}

void BandDecoder::close(std::size_t i) {
    Channel& ch = *channels_[i];
    if (auto line = ch.text.flush(); line && events)
        events->on_line({ch.id, ch.mark, ch.text.line_start(), std::move(*line)});
    if (events) events->on_close(ch.id, ch.mark, now_s());
    channels_.erase(channels_.begin() + static_cast<std::ptrdiff_t>(i));
}

void BandDecoder::flush() {
    for (auto& ch : channels_) {
        if (auto line = ch->text.flush(); line && events)
            events->on_line({ch->id, ch->mark, ch->text.line_start(), std::move(*line)});
    }
}

std::vector<ChannelView> BandDecoder::channels() const {
    std::vector<ChannelView> out;
    out.reserve(channels_.size());
    for (const auto& ch : channels_) {
        ChannelView v;
        v.id = ch->id;
        v.mark = ch->mark;
        v.snr_db = ch->snr_db();
        v.call = ch->text.call();
        v.cq = ch->text.cq();
        v.tail = ch->text.tail();
        v.lines = ch->text.lines();
        if (!ch->text.line().empty()) v.lines.push_back(ch->text.line());
        v.chars = ch->chars;
        out.push_back(std::move(v));
    }
    std::sort(out.begin(), out.end(), [](const ChannelView& a, const ChannelView& b) { return a.mark < b.mark; });
    return out;
}

} // namespace zeb
