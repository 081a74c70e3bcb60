#pragma once
// The Baudot vocabulary shared by the receiver and the transmitter.
#include <cstdint>

namespace zeb {

inline constexpr unsigned SAMPLE_RATE = 11025;

enum class CodeSet { Us, Ita2 };

inline constexpr std::uint8_t LTRS = 31;
inline constexpr std::uint8_t FIGS = 27;

// 0 = no character.
extern const char32_t LETTERS[32];
extern const char32_t FIGURES_US[32];
extern const char32_t FIGURES_ITA2[32];

const char32_t* figures_table(CodeSet cs);

// Receive rule for one accepted code: updates `figures`, returns the character or 0.
char32_t decode_code(std::uint8_t code, bool& figures, CodeSet cs, bool uos);

} // namespace zeb
