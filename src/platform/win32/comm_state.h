#pragma once
// The port settings the serial backend asks of Windows, apart from the calls
// that apply them, so that a unit test can check every field.
#include "platform/ports/serial_port.h"

#include <chrono>

#include <windows.h>

namespace zeb::win32 {

// The UART keyer's framing, over the settings read from the driver: 5 data
// bits, no parity, no flow control of any kind, RTS and DTR asserted when
// lines_on is set and cleared otherwise. Windows refuses two stop bits with
// 5-bit words (wine takes them without a word), so Two is refused here and
// 1.5 is the framing used. False, with the settings untouched, when refused.
inline bool uart_framing(DCB& dcb, unsigned baud, StopBits stop, bool lines_on) {
    if (stop != StopBits::OneAndHalf) return false;
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = baud;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = lines_on ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fTXContinueOnXoff = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = lines_on ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    dcb.fAbortOnError = FALSE;
    dcb.XonLim = 256;
    dcb.XoffLim = 768;
    dcb.ByteSize = 5;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONE5STOPBITS;
    dcb.XonChar = 17;
    dcb.XoffChar = 19;
    return true;
}

// What a port just opened must not have: a line that the driver drives by
// itself (EscapeCommFunction is then refused) or flow control that can hold
// the output back. True when the settings were changed; the lines it hands
// back to the program are left cleared, as after the port's own reset.
inline bool take_lines(DCB& dcb) {
    const bool rts_ours =
        dcb.fRtsControl == RTS_CONTROL_ENABLE || dcb.fRtsControl == RTS_CONTROL_DISABLE;
    const bool dtr_ours =
        dcb.fDtrControl == DTR_CONTROL_ENABLE || dcb.fDtrControl == DTR_CONTROL_DISABLE;
    const bool held = dcb.fOutxCtsFlow || dcb.fOutxDsrFlow || dcb.fDsrSensitivity || dcb.fOutX ||
                      dcb.fInX || dcb.fAbortOnError;
    if (rts_ours && dtr_ours && !held) return false;
    if (!rts_ours) dcb.fRtsControl = RTS_CONTROL_DISABLE;
    if (!dtr_ours) dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fAbortOnError = FALSE;
    return true;
}

// Reads return at once with what has arrived; a write gives up after
// `write_limit`.
inline COMMTIMEOUTS port_timeouts(std::chrono::milliseconds write_limit) {
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = MAXDWORD;
    t.ReadTotalTimeoutMultiplier = 0;
    t.ReadTotalTimeoutConstant = 0;
    t.WriteTotalTimeoutMultiplier = 0;
    const auto ms = write_limit.count();
    t.WriteTotalTimeoutConstant = ms <= 0          ? 1
                                  : ms >= MAXDWORD ? MAXDWORD - 1
                                                   : static_cast<DWORD>(ms);
    return t;
}

} // namespace zeb::win32
