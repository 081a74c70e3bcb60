/*
 * Lets a test start an RttyApp through make(), then read log.json back from disk as entries.
 */
#pragma once
// RttyApp on fake devices with its data folder in a temporary folder.
#include "app/model/rtty_app.h"
#include "support/data_env.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <memory>

namespace zeb::test {

class AppTest : public ::testing::Test {
protected:
    // Declared before app, so the folder and devices are destroyed after it.
    DataFolder data;
    FakePlatform fake;
    std::unique_ptr<RttyApp> app;

    // A second call builds the new app before destroying the old one, whose references then
    // dangle.
    RttyApp& make(LaunchOptions launch = {}) {
        app = std::make_unique<RttyApp>(fake.platform(), std::move(launch));
        return *app;
    }
    std::filesystem::path log_file() const { return data.dir() / "log.json"; }
    std::vector<QsoEntry> log_on_disk() const {
        // A log that fails to parse looks the same as an empty one.
        auto log = log_from_json(slurp(log_file()));
        return log ? *log : std::vector<QsoEntry>{};
    }
};

inline QsoEntry logged(const std::string& call, double khz, const std::string& contest) {
    QsoEntry q;
    q.date = "2026-12-17";
    q.time = "20:00";
    q.call = call;
    q.freq_khz = khz;
    q.contest = contest;
    return q;
}

} // namespace zeb::test
