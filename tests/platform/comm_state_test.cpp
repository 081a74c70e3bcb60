// The settings the Windows backend asks of the serial driver. Wine applies
// whatever it is given, so the rules Windows enforces are checked here.
#include "platform/ports/serial.h"
#include "platform/win32/comm_state.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zeb::win32 {
namespace {

using namespace std::chrono_literals;

// Settings as a driver might report them: every bit set, so that each field
// the framing must change shows up if it is left alone.
DCB as_read() {
    DCB d;
    std::memset(&d, 0xFF, sizeof d);
    return d;
}

TEST(CommState, UartFramingSetsEveryField) {
    for (const bool lines_on : {false, true}) {
        SCOPED_TRACE(lines_on ? "lines on" : "lines off");
        DCB d = as_read();
        ASSERT_TRUE(uart_framing(d, 45, StopBits::OneAndHalf, lines_on));
        EXPECT_EQ(d.DCBlength, 28u);
        EXPECT_EQ(d.BaudRate, 45u);
        EXPECT_EQ(d.fBinary, 1u);
        EXPECT_EQ(d.fDtrControl, lines_on ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE);
        EXPECT_EQ(d.fRtsControl, lines_on ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE);
        const unsigned off[] = {
            d.fParity, d.fOutxCtsFlow, d.fOutxDsrFlow, d.fDsrSensitivity, d.fTXContinueOnXoff,
            d.fOutX,   d.fInX,         d.fErrorChar,   d.fNull,           d.fAbortOnError};
        for (std::size_t i = 0; i < std::size(off); ++i)
            EXPECT_EQ(off[i], 0u) << "flag " << i;
        EXPECT_EQ(d.XonLim, 256);
        EXPECT_EQ(d.XoffLim, 768);
        EXPECT_EQ(d.ByteSize, 5);
        EXPECT_EQ(d.Parity, NOPARITY);
        EXPECT_EQ(d.StopBits, ONE5STOPBITS);
        EXPECT_EQ(d.XonChar, 17);
        EXPECT_EQ(d.XoffChar, 19);
        // The rest stays as the driver had it.
        const DCB r = as_read();
        EXPECT_EQ(d.fDummy2, r.fDummy2);
        EXPECT_EQ(d.wReserved, r.wReserved);
        EXPECT_EQ(d.ErrorChar, r.ErrorChar);
        EXPECT_EQ(d.EofChar, r.EofChar);
        EXPECT_EQ(d.EvtChar, r.EvtChar);
        EXPECT_EQ(d.wReserved1, r.wReserved1);
    }
}

// Windows refuses 5 data bits with two stop bits; the keyer then falls back
// to 1.5 by itself.
TEST(CommState, TwoStopBitsAreRefusedUntouched) {
    DCB d = as_read();
    EXPECT_FALSE(uart_framing(d, 45, StopBits::Two, false));
    const DCB r = as_read();
    EXPECT_EQ(std::memcmp(&d, &r, sizeof d), 0);
}

TEST(CommState, OpeningTakesTheLinesFromHandshakes) {
    struct Case {
        const char* what;
        DWORD rts, dtr;
        bool cts_flow, xon_xoff;
        bool changed;
        DWORD rts_after, dtr_after;
    };
    const Case cases[] = {
        {"plain, lines set", RTS_CONTROL_ENABLE, DTR_CONTROL_ENABLE, false, false, false,
         RTS_CONTROL_ENABLE, DTR_CONTROL_ENABLE},
        {"plain, lines clear", RTS_CONTROL_DISABLE, DTR_CONTROL_DISABLE, false, false, false,
         RTS_CONTROL_DISABLE, DTR_CONTROL_DISABLE},
        {"RTS/CTS handshake", RTS_CONTROL_HANDSHAKE, DTR_CONTROL_ENABLE, true, false, true,
         RTS_CONTROL_DISABLE, DTR_CONTROL_ENABLE},
        {"RTS toggles with output", RTS_CONTROL_TOGGLE, DTR_CONTROL_DISABLE, false, false, true,
         RTS_CONTROL_DISABLE, DTR_CONTROL_DISABLE},
        {"DTR/DSR handshake", RTS_CONTROL_ENABLE, DTR_CONTROL_HANDSHAKE, false, false, true,
         RTS_CONTROL_ENABLE, DTR_CONTROL_DISABLE},
        {"XON/XOFF", RTS_CONTROL_ENABLE, DTR_CONTROL_ENABLE, false, true, true, RTS_CONTROL_ENABLE,
         DTR_CONTROL_ENABLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DCB d{};
        d.DCBlength = sizeof d;
        d.fBinary = TRUE;
        d.BaudRate = 9600;
        d.fRtsControl = c.rts & 3;
        d.fDtrControl = c.dtr & 3;
        d.fOutxCtsFlow = c.cts_flow;
        d.fOutX = c.xon_xoff;
        d.fInX = c.xon_xoff;
        EXPECT_EQ(take_lines(d), c.changed);
        EXPECT_EQ(d.fRtsControl, c.rts_after);
        EXPECT_EQ(d.fDtrControl, c.dtr_after);
        EXPECT_EQ(d.fOutxCtsFlow | d.fOutX | d.fInX, 0u) << "nothing holds the output back";
        EXPECT_EQ(d.BaudRate, 9600u);
    }
}

TEST(CommState, ReadsReturnAtOnceWritesGiveUpInTime) {
    struct Case {
        std::chrono::milliseconds asked;
        DWORD constant;
    };
    // 0 would mean no time limit at all.
    const Case cases[] = {{20000ms, 20000}, {1ms, 1}, {0ms, 1}};
    for (const Case& c : cases) {
        const COMMTIMEOUTS t = port_timeouts(c.asked);
        EXPECT_EQ(t.ReadIntervalTimeout, MAXDWORD);
        EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 0u);
        EXPECT_EQ(t.ReadTotalTimeoutConstant, 0u);
        EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 0u);
        EXPECT_EQ(t.WriteTotalTimeoutConstant, c.constant);
    }
}

// Which ports the list holds depends on the machine's registry (the wine
// test ports_test.cpp sets it and checks the list exactly); on any machine it
// comes in the order the ports are offered, each once.
TEST(CommState, PortListComesInOfferedOrder) {
    const std::vector<std::string> listed = list_ports();
    EXPECT_EQ(listed, sorted_port_names(listed));
}

} // namespace
} // namespace zeb::win32
