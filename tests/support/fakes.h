#pragma once
// Test doubles for the platform interfaces of RttyApp.
#include "platform/ports/platform.h"
#include "audio/audio.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace zeb::test {

// Time moves only when the test says so.
class FakeClock final : public Clock {
public:
    std::chrono::steady_clock::time_point steady{std::chrono::steady_clock::duration::zero()};
    // 2026-12-18 09:15:00 UTC by default.
    std::chrono::system_clock::time_point utc{std::chrono::seconds(1797585300)};

    std::chrono::steady_clock::time_point now() override { return steady; }
    std::chrono::system_clock::time_point utc_now() override { return utc; }
    void advance(double seconds) {
        auto d = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(seconds));
        steady += d;
        utc += std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
    }
};

// Answers each dialog with the next queued reply (nullopt = cancel): at once
// by default, or, while `hold` is set, only from a poll() after it is cleared
// (a dialog left open while frames go on).
class FakeDialogs final : public FileDialogs {
public:
    std::deque<std::optional<std::filesystem::path>> replies;
    struct Call {
        bool save;
        FileFilter filter;
        std::string proposed;
    };
    std::vector<Call> calls;
    bool hold = false;
    std::string start_error; // as when the dialog program is missing

    std::string open_file(const FileFilter& f, DialogReply reply) override {
        calls.push_back({false, f, {}});
        return start(std::move(reply));
    }
    std::string save_file(const FileFilter& f, const std::string& p, DialogReply reply) override {
        calls.push_back({true, f, p});
        return start(std::move(reply));
    }
    void poll() override {
        if (!pending_ || hold) return;
        DialogReply r = std::move(pending_);
        pending_ = nullptr;
        r(next());
    }
    bool busy() const override { return static_cast<bool>(pending_); }

private:
    std::string start(DialogReply reply) {
        if (!start_error.empty()) return start_error;
        if (pending_) return "Una finestra di dialogo è già aperta";
        if (!hold) {
            reply(next());
            return {};
        }
        pending_ = std::move(reply);
        return {};
    }
    std::optional<std::filesystem::path> next() {
        if (replies.empty()) return std::nullopt;
        auto r = replies.front();
        replies.pop_front();
        return r;
    }
    DialogReply pending_;
};

class FakeClipboard final : public Clipboard {
public:
    std::string text;
    bool holds_text = true; // false: as a clipboard with a picture, or nothing, in it
    void set_text(const std::string& t) override {
        text = t;
        holds_text = true;
    }
    std::optional<std::string> get_text() override {
        if (!holds_text) return std::nullopt;
        return text;
    }
};

class FakeCapture final : public CaptureStream {
public:
    std::vector<float> pending;
    std::string name_ = "Finto ingresso";
    std::uint32_t rate_ = 48000;
    std::optional<std::string> dead; // set: the stream fails with this reason
    std::vector<float> take() override { return std::exchange(pending, {}); }
    const std::string& name() const override { return name_; }
    std::uint32_t rate() const override { return rate_; }
    std::optional<std::string> failure() override { return dead; }
};

// A sound card that plays only when the test says so (play), and keeps
// what it played.
class FakePlayback final : public PlaybackStream {
public:
    std::deque<float> waiting;  // pushed, not yet played
    std::vector<float> heard;   // played, in order
    std::uint64_t dropped = 0;  // thrown away by clear()
    std::string name_ = "Finta uscita";

    void push(std::span<const float> s) override { waiting.insert(waiting.end(), s.begin(), s.end()); }
    void clear() override {
        dropped += waiting.size();
        waiting.clear();
    }
    std::size_t queued() const override { return waiting.size(); }
    std::optional<std::string> dead; // set: the stream fails with this reason
    std::uint64_t played() const override { return heard.size() + dropped; }
    const std::string& name() const override { return name_; }
    std::optional<std::string> failure() override { return dead; }
    // Plays up to n of the waiting samples.
    void play(std::size_t n) {
        for (; n > 0 && !waiting.empty(); --n) {
            heard.push_back(waiting.front());
            waiting.pop_front();
        }
    }
};

// open_input hands out FakeCapture objects (or fails with `input_error`);
// `last_input` points at the one most recently opened.
class FakeAudioHost final : public AudioHost {
public:
    std::optional<std::string> input_error;
    std::optional<std::string> output_error;
    FakeCapture* last_input = nullptr;
    FakePlayback* last_output = nullptr;
    int input_opens = 0;
    std::vector<std::string> inputs{"Finto ingresso"};
    std::vector<std::string> outputs{"Finta uscita"};

    Result<std::unique_ptr<CaptureStream>> open_input(const std::optional<std::string>&) override {
        ++input_opens;
        if (input_error) return Error{*input_error};
        auto c = std::make_unique<FakeCapture>();
        last_input = c.get();
        return std::unique_ptr<CaptureStream>(std::move(c));
    }
    Result<std::unique_ptr<PlaybackStream>> open_output(const std::optional<std::string>&) override {
        if (output_error) return Error{*output_error};
        auto p = std::make_unique<FakePlayback>();
        last_output = p.get();
        return std::unique_ptr<PlaybackStream>(std::move(p));
    }
    std::vector<std::string> input_devices() override { return inputs; }
    std::vector<std::string> output_devices() override { return outputs; }
};

// All fakes in one place, with a Platform that points at them.
struct FakePlatform {
    FakeClock clock;
    FakeDialogs dialogs;
    FakeClipboard clipboard;
    FakeAudioHost audio;
    Platform platform() { return Platform{&clock, &dialogs, &clipboard, &audio, nullptr}; }
};

} // namespace zeb::test
