#pragma once
// Building RttyApp on fake devices, with its data folder in a temporary
// folder, for the tests of app/model and app/ui.
#include "app/model/file_actions.h"
#include "app/model/rtty_app.h"
#include "app/model/tuning.h"
#include "support/data_env.h"
#include "support/fakes.h"
#include "support/temp_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zeb::test {

// The caller points the data folder at a fresh temporary directory first.
using TempHome = ScopedDataDir;

inline std::unique_ptr<RttyApp> make_app(Platform p, Settings s = Settings{}) {
    return std::make_unique<RttyApp>(p, LaunchOptions{}, std::move(s));
}

class AppTest : public ::testing::Test {
protected:
    DataFolder data;
    FakePlatform fake;
    std::unique_ptr<RttyApp> app;

    RttyApp& make(LaunchOptions launch = {}) {
        app = std::make_unique<RttyApp>(fake.platform(), std::move(launch));
        return *app;
    }
    std::filesystem::path log_file() const { return data.dir() / "log.json"; }
    // The saves asked for so far written, and a frame to report a failure.
    void saves_done() {
        app->log_saver.wait();
        app->frame_io();
    }
    // What log.json holds once the saves asked for so far are written.
    std::vector<QsoEntry> log_on_disk() const {
        if (app) app->log_saver.wait();
        auto log = log_from_json(slurp(log_file()));
        return log ? *log : std::vector<QsoEntry>{};
    }
};

// Settings of a station whose own call is set (macros that send <MYCALL>
// do not go on the air with the default one).
inline Settings station() {
    Settings s;
    s.my_call = "QQ1ME";
    return s;
}

// Words as the receiver ends them, then the receive step where what the text
// heard meets the QSO (the contest auto-fill).
inline void hear_words(RttyApp& app, const std::vector<std::string>& words) {
    app.rx_text.follow(app.settings, app.platform.clock->utc_now());
    for (const std::string& w : words) {
        app.rx_text.word = w;
        app.rx_text.end_word();
        app.rx_text.end_group(); // each word on its own: no copies to combine
        EXPECT_TRUE(app.rx_text.word.empty());
    }
    app.receive_block({});
}

// Received lines, character by character as the receiver hands them over,
// then the receive step where the contest exchange is read from them.
inline void hear_lines(RttyApp& app, const std::vector<std::string>& lines) {
    app.rx_text.follow(app.settings, app.platform.clock->utc_now());
    for (const std::string& l : lines) {
        for (char c : l) app.rx_text.on_char(static_cast<unsigned char>(c));
        app.rx_text.on_char(U'\n');
    }
    app.receive_block({});
}

inline QsoEntry logged(const std::string& call, double khz, const std::string& contest) {
    QsoEntry q;
    q.date = "2026-12-17";
    q.time = "20:00";
    q.call = call;
    q.freq_khz = khz;
    q.contest = contest;
    return q;
}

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
