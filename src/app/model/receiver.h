#pragma once
// The receive path without any drawing or owner: samples in; reception
// state, AFC, tuning scope and waterfall rows updated; decoded characters out
// to a sink. RttyApp owns one; the command-line decoder builds one alone.
#include "app/model/scope_ring.h"
#include "app/model/waterfall_image.h"
#include "dsp/demodulator.h"
#include "dsp/sensitive_demodulator.h"
#include "settings/settings.h" // Decoder
#include "spectrum/afc.h"
#include "spectrum/spectrum.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace zeb {

inline constexpr int WF_WIDTH = 557;
inline constexpr int WF_HEIGHT = 180;
inline constexpr std::size_t SCOPE_LEN = 1100;

// Where the decoded characters go, each as the demodulator produces it
// (bell and carriage return included).
class CharSink {
public:
    virtual ~CharSink() = default;
    virtual void on_char(char32_t c) = 0;
    // The squelch opened after a quiet spell, before this sample's characters.
    virtual void on_reception_start() {}
};

// What a block needs from whoever feeds it.
struct BlockOptions {
    bool afc_allowed = true;     // not while the own transmission is on the air (loop test aside)
    float waterfall_gain = 0.0f; // the operator's contrast, dB
};

// Either detector; both have the same members and calls, so code written
// once for both visits whichever runs.
using AnyDemodulator = std::variant<Demodulator, SensitiveDemodulator>;

struct Receiver {
    Receiver(const DemodSettings& s, CodeSet codeset, bool uos, Decoder decoder);

    // The operator's choices, applied to the demodulator when they differ
    // from the ones it was last given; the code set and unshift-on-space every
    // time. Another decoder replaces the running one by a fresh one (counters at 0).
    void follow(const DemodSettings& wanted, CodeSet codeset, bool uos, Decoder decoder);
    // One block of received samples. The AFC retunes `tuning.mark`, the
    // operator's Mark; the demodulator follows on the next follow().
    void process_block(std::span<const float> block, DemodSettings& tuning, const BlockOptions& options);

    // The running detector, for code that works with either.
    template <class F>
    decltype(auto) visit(F&& f) {
        return std::visit(std::forward<F>(f), demod);
    }
    template <class F>
    decltype(auto) visit(F&& f) const {
        return std::visit(std::forward<F>(f), demod);
    }
    Decoder decoder() const { return demod.index() == 0 ? Decoder::Standard : Decoder::Sensitive; }
    // No signal follows (a file's last sample has played): the level and the
    // indicator show rest instead of what the last block left in them.
    void rest();
    // What the screen shows of it.
    double squelch_level() const;
    bool squelch_open() const;
    double disc() const;
    std::uint64_t char_count() const;
    std::uint64_t frame_errors() const;
    const DemodSettings& settings() const; // as last given to it
    double clamped_mark() const;           // its Mark in force, clamped into the band
    double clamped_shift() const;

    AnyDemodulator demod;
    Spectrum spectrum;
    AfcState afc_state; // the pair the last spectrum rows agreed on
    WaterfallImage wf_image{WF_WIDTH, WF_HEIGHT};
    PairRing<SCOPE_LEN> scope;
    float scope_peak = 0.1f;
    bool receiving = false;          // a reception is under way (squelch open, or shut for under 2 s)
    std::uint64_t quiet_samples = 0; // samples since the squelch last was open
    CharSink* sink = nullptr;        // not owned; nothing is delivered without one

private:
    template <class D>
    void run(D& d, std::span<const float> block, DemodSettings& tuning, const BlockOptions& options);
    void afc(DemodSettings& tuning);
    void squelch_step(bool open);
    void paint_rows(float gain);
    std::vector<char32_t> chars_; // per-sample character buffer, kept to avoid allocating
};

} // namespace zeb
