#pragma once
// The settings and log that appdata_test.cpp has the Windows build write:
// texts outside ASCII, quotes and a line break, numbers with decimals.
#include "log/qso.h"
#include "settings/settings.h"

#include <vector>

namespace zeb::test {

inline Settings appdata_settings() {
    Settings s;
    s.my_call = "IZ0ZEB";
    s.my_name = "Nicolò";
    s.my_qth = "L'Aquila \"centro\"";
    s.dial_khz = 7043.5;
    s.ptt_port = "COM7";
    return s;
}

inline std::vector<QsoEntry> appdata_log() {
    QsoEntry a;
    a.date = "2026-12-31";
    a.time = "1642";
    a.call = "DL1ABC";
    a.name = "Jürgen";
    a.freq_khz = 14083.25;
    a.notes = "riga\nseconda";
    QsoEntry b = a;
    b.call = "EA3XYZ";
    b.stx = "001";
    b.srx = "042";
    b.contest = "TEST";
    return {a, b};
}

} // namespace zeb::test
