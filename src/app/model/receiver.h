#pragma once
// The receive path without any drawing or owner: samples in; reception
// state, AFC, tuning scope and waterfall rows updated; decoded characters out
// to a sink. RttyApp owns one; the command-line decoder builds one alone.
#include "app/model/scope_ring.h"
#include "app/model/waterfall_image.h"
#include "dsp/detector.h"
#include "settings/settings.h" // Decoder
#include "spectrum/afc.h"
#include "spectrum/spectrum.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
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
    // The same with how sure the decoder was of it (0 ... 1; the standard
    // decoder is always sure). Sinks that keep the confidence override this one.
    virtual void on_char(char32_t c, float confidence) {
        (void)confidence;
        on_char(c);
    }
    // The squelch opened after a quiet spell, before this sample's characters.
    virtual void on_reception_start() {}
};

// What a block needs from whoever feeds it.
struct BlockOptions {
    bool afc_allowed = true;     // not while the own transmission is on the air (loop test aside)
    float waterfall_gain = 0.0f; // the operator's contrast, dB
};

struct Receiver {
    Receiver(const DemodSettings& s, CodeSet codeset, bool uos, Decoder decoder);

    // The operator's choices, applied to the demodulator when they differ
    // from the ones it was last given; the code set and unshift-on-space every
    // time. Another decoder replaces the running one by a fresh one (counters at 0).
    void follow(const DemodSettings& wanted, CodeSet codeset, bool uos, Decoder decoder);
    // One block of received samples, of any length. Every sample is bounded
    // here (bound_sample) before anything else sees it. The AFC retunes
    // `tuning.mark`, the operator's Mark; the demodulator follows on the
    // next follow().
    void process_block(std::span<const float> block, DemodSettings& tuning, const BlockOptions& options);

    Decoder decoder() const { return decoder_; }
    // The running decoder: its readouts for the screen, and rest() when a file ends.
    const Detector& detector() const { return *detector_; }
    Detector& detector() { return *detector_; }

    Spectrum spectrum;
    AfcState afc_state; // the pair the last spectrum rows agreed on
    WaterfallImage wf_image{WF_WIDTH, WF_HEIGHT};
    PairRing<SCOPE_LEN> scope;
    float scope_peak = 0.1f;
    bool receiving = false;          // a reception is under way (squelch open, or shut for under 2 s)
    std::uint64_t quiet_samples = 0; // samples since the squelch last was open
    CharSink* sink = nullptr;        // not owned; nothing is delivered without one

private:
    void run(std::span<const float> block, DemodSettings& tuning, const BlockOptions& options);
    void afc(DemodSettings& tuning);
    void squelch_and_chars(std::size_t n);
    void scope_step(std::size_t n);
    void paint_rows(float gain);
    std::unique_ptr<Detector> detector_;
    Decoder decoder_;
    // Per block, kept to avoid allocating: the bounded samples and what the
    // decoder made of them.
    std::array<float, DetectorBlock::MAX> bounded_{};
    DetectorBlock out_;
};

} // namespace zeb
