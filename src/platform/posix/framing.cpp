#include "framing.h"

#if defined(__linux__)
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace zeb::posix {

bool apply_framing(int fd, unsigned baud, bool cstopb) {
    struct termios2 t {};
    if (ioctl(fd, TCGETS2, &t) != 0)
        return false;
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT) | CSIZE | CSTOPB | PARENB | CRTSCTS);
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT) | CS5 | CREAD | CLOCAL;
    if (cstopb)
        t.c_cflag |= CSTOPB;
    t.c_ospeed = baud;
    t.c_ispeed = baud;
    if (ioctl(fd, TCSETS2, &t) != 0)
        return false;
    // Drivers answer with what they really did: check it.
    struct termios2 got {};
    if (ioctl(fd, TCGETS2, &got) != 0)
        return false;
    const bool size_ok = (got.c_cflag & CSIZE) == CS5;
    const bool stop_ok = ((got.c_cflag & CSTOPB) != 0) == cstopb;
    // A UART tolerates about 2 % between the two ends.
    const double ratio = static_cast<double>(got.c_ospeed) / static_cast<double>(baud);
    return size_ok && stop_ok && ratio > 0.98 && ratio < 1.02;
}

} // namespace zeb::posix

#else


namespace zeb::posix {

// Elsewhere only the rates termios names are available, and 45 is not one.
bool apply_framing(int, unsigned, bool) { return false; }

} // namespace zeb::posix
#endif
