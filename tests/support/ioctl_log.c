/* Loaded with LD_PRELOAD (into wine by tests/wine/serial_test.cpp, into the
 * window program by tests/window/end_request_e2e_test.cpp): writes down what the
 * program's serial calls ask of one terminal device, named by
 * ZEB_IOCTL_TTY, into the file named by ZEB_IOCTL_LOG, one line per call:
 *
 *   <seconds on the monotonic clock> <call> <argument> <result>
 *
 * A pseudo-terminal has no modem lines and no UART settings: where the
 * device refuses those calls, the shim answers them as a 16550 UART's driver
 * would (RTS and DTR raised at open, a 115200 baud base), so that wine goes
 * on as it would on real hardware and the log shows every line change. On a
 * device that takes the calls the shim only watches. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static int modem = TIOCM_DTR | TIOCM_RTS;
static struct serial_struct uart = {.type = PORT_16550A, .baud_base = 115200};

/* The C library's function behind ours (through memcpy: ISO C has no cast
 * from an object pointer to a function pointer). */
static void next(void* fn, const char* name) {
    void* p = dlsym(RTLD_NEXT, name);
    memcpy(fn, &p, sizeof p);
}

static ssize_t real_write(int fd, const void* data, size_t n) {
    static ssize_t (*real)(int, const void*, size_t);
    if (!real) next(&real, "write");
    return real(fd, data, n);
}

static int watched(int fd) {
    static int known = 0;
    static dev_t dev;
    struct stat st;
    if (!known) {
        const char* path = getenv("ZEB_IOCTL_TTY");
        if (!path || stat(path, &st) != 0) return 0;
        dev = st.st_rdev;
        known = 1;
    }
    return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == dev;
}

static void note(const char* call, unsigned long arg, long rc) {
    const char* path = getenv("ZEB_IOCTL_LOG");
    if (!path) return;
    const int saved = errno;
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    char line[128];
    const int n = snprintf(line, sizeof line, "%lld.%09ld %s %#lx %ld\n", (long long)t.tv_sec,
                           t.tv_nsec, call, arg, rc);
    /* One write per line on an appending file: the lines of all threads
     * stay whole and in the order they happened. */
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        if (n > 0 && real_write(fd, line, (size_t)n) < 0) {
        }
        close(fd);
    }
    errno = saved;
}

/* The driver's side of the calls a pseudo-terminal refuses. */
static int answer(unsigned long request, void* arg) {
    switch (request) {
    case TIOCMGET:
        *(int*)arg = __atomic_load_n(&modem, __ATOMIC_SEQ_CST);
        return 0;
    case TIOCMSET:
        __atomic_store_n(&modem, *(const int*)arg, __ATOMIC_SEQ_CST);
        return 0;
    case TIOCMBIS:
        __atomic_fetch_or(&modem, *(const int*)arg, __ATOMIC_SEQ_CST);
        return 0;
    case TIOCMBIC:
        __atomic_fetch_and(&modem, ~*(const int*)arg, __ATOMIC_SEQ_CST);
        return 0;
    case TIOCGSERIAL:
        memcpy(arg, &uart, sizeof uart);
        return 0;
    case TIOCSSERIAL:
        memcpy(&uart, arg, sizeof uart);
        return 0;
    default:
        return -1;
    }
}

static const char* ioctl_name(unsigned long request) {
    switch (request) {
    case TIOCMGET:
        return "TIOCMGET";
    case TIOCMSET:
        return "TIOCMSET";
    case TIOCMBIS:
        return "TIOCMBIS";
    case TIOCMBIC:
        return "TIOCMBIC";
    case TIOCSBRK:
        return "TIOCSBRK";
    case TIOCCBRK:
        return "TIOCCBRK";
    case TCSBRK:
        return "TCSBRK";
    case TCSBRKP:
        return "TCSBRKP";
    case TIOCGSERIAL:
        return "TIOCGSERIAL";
    case TIOCSSERIAL:
        return "TIOCSSERIAL";
    default:
        return NULL;
    }
}

int ioctl(int fd, unsigned long request, ...) {
    static int (*real)(int, unsigned long, void*);
    if (!real) next(&real, "ioctl");
    va_list ap;
    va_start(ap, request);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    int rc = real(fd, request, arg);
    const char* name = ioctl_name(request);
    if (!name || !watched(fd)) return rc;
    if (rc != 0 && arg && answer(request, arg) == 0) rc = 0;
    unsigned long value = (unsigned long)arg;
    if (request == TIOCMGET || request == TIOCMSET || request == TIOCMBIS || request == TIOCMBIC)
        value = arg ? (unsigned long)*(const int*)arg : 0;
    if (request == TIOCSSERIAL && arg) {
        /* The rate a UART would run at: the divisor when the custom-rate
         * flag is set, nothing otherwise. */
        const struct serial_struct* s = arg;
        const int custom = (s->flags & ASYNC_SPD_MASK) == ASYNC_SPD_CUST;
        value =
            custom && s->custom_divisor > 0 ? (unsigned long)(s->baud_base / s->custom_divisor) : 0;
    }
    note(name, value, rc);
    return rc;
}

/* The C library's own terminal calls reach the kernel without going through
 * ioctl(): they are watched one by one. */
int tcsetattr(int fd, int action, const struct termios* t) {
    static int (*real)(int, int, const struct termios*);
    if (!real) next(&real, "tcsetattr");
    const int rc = real(fd, action, t);
    if (t && watched(fd)) note("TCSETS", (unsigned long)t->c_cflag, rc);
    return rc;
}

int tcflush(int fd, int queue) {
    static int (*real)(int, int);
    if (!real) next(&real, "tcflush");
    const int rc = real(fd, queue);
    if (watched(fd)) note("TCFLSH", (unsigned long)queue, rc);
    return rc;
}

int tcsendbreak(int fd, int duration) {
    static int (*real)(int, int);
    if (!real) next(&real, "tcsendbreak");
    const int rc = real(fd, duration);
    if (watched(fd)) note("TCSBRK", (unsigned long)duration, rc);
    return rc;
}

/* One line per byte written, so that the log also shows when each went out
 * relative to the line changes. */
ssize_t write(int fd, const void* data, size_t n) {
    const ssize_t rc = real_write(fd, data, n);
    if (n > 0 && watched(fd)) {
        const unsigned char* bytes = data;
        for (ssize_t i = 0; i < rc; ++i)
            note("WRITE", bytes[i], 1);
        if (rc < 0) note("WRITE", bytes[0], rc);
    }
    return rc;
}
