#pragma once
// Running 0-3000 Hz power spectrum, noise floor, tone-pair finder and palette.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace zeb {

inline constexpr std::size_t FFT_SIZE = 2048;
inline constexpr std::size_t FFT_HOP = 512;
inline constexpr std::size_t BINS = 557;
inline constexpr double BIN_HZ = 11025.0 / 2048.0;
inline constexpr std::size_t MAX_ROWS = 64;

struct Rgba {
    std::uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

Rgba palette(float x);

// A row's level of a bin power p >= 0: 10 * log10(p + 1e-12) dB.
float power_db(float p);

struct TonePair {
    double mark;
    float score;
};

using SpectrumRow = std::array<float, BINS>;

class Spectrum {
public:
    Spectrum();
    ~Spectrum();
    Spectrum(const Spectrum&) = delete;
    Spectrum& operator=(const Spectrum&) = delete;

    // True when this sample completed a new row.
    bool push(float x);
    // push() over the front of `x` up to the sample that completes a row, or
    // all of it: how many samples it took, and `row` whether one was made.
    std::size_t push_some(std::span<const float> x, bool& row);

    std::optional<TonePair> best_pair(double lo, double hi, double shift) const;
    float median_power() const;

    // Pending rows, oldest first (at most MAX_ROWS).
    std::size_t row_count() const { return row_count_; }
    const SpectrumRow& row(std::size_t i) const;
    void clear_rows() { row_count_ = 0; }

    std::array<float, FFT_SIZE> window{};
    std::array<float, FFT_SIZE> ring{};
    std::size_t pos = 0;
    std::size_t hop = 0;
    std::array<float, BINS> power{};
    SpectrumRow row_db{};
    float floor_db = -80.0f;

private:
    void make_row();

    struct Fft;
    Fft* fft_;
    std::array<SpectrumRow, MAX_ROWS> rows_{};
    std::size_t row_head_ = 0; // index of the oldest pending row
    std::size_t row_count_ = 0;
};

} // namespace zeb
