#pragma once
// The termios2 framing lives in a file of its own: the kernel's termios
// structures clash with the C library's in one translation unit.

namespace zeb::posix {

// 5 data bits, no parity, any integer rate; cstopb asks for the longer stop
// element. True when the driver kept what was asked.
bool apply_framing(int fd, unsigned baud, bool cstopb);

} // namespace zeb::posix
