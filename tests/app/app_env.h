#pragma once
// Helpers for building RttyApp on fake devices in the tests of this folder.
#include "app/model/rtty_app.h"
#include "support/fakes.h"
#include "support/temp_data.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zeb::test {

inline LaunchOptions screenshot_launch(const std::filesystem::path& out) {
    LaunchOptions l;
    l.screenshot = out;
    return l;
}

inline std::vector<QsoEntry> some_log(std::size_t n) {
    std::vector<QsoEntry> log(n);
    for (std::size_t i = 0; i < n; ++i) {
        log[i].date = "2026-12-18";
        log[i].time = "09:15";
        log[i].call = "IK" + std::to_string(i) + "ABC";
    }
    return log;
}

} // namespace zeb::test
