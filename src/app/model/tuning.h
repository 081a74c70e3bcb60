#pragma once
// Tuning by pointer and the automatic signal search: only `mark` and
// `shift` of the settings change; the frame hands them to the demodulator.
namespace zeb {

class Messages;
struct DemodSettings;
struct Receiver;

// The Mark (or with `secondary` the Space) at `freq`, kept in the band.
void tune_pointer(DemodSettings& d, double freq, bool secondary);
// The clearest RTTY pair in the receiver's spectrum, if one stands out; the message says.
void find_signal(const Receiver& receiver, DemodSettings& d, Messages& messages);

} // namespace zeb
