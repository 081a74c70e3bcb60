#pragma once
// A radio in memory: its frequency, mode and PTT, every call written down,
// and failures on request (a radio that does not answer, a cable pulled).
#include "radio/rig.h"

#include <condition_variable>
#include <mutex>

namespace zeb::test {

class FakeRigDriver final : public RigDriver {
public:
    struct Radio {
        double freq_hz = 14083500.0;
        std::string mode = "USB";
        bool ptt = false;
        std::vector<bool> ptt_calls;     // every PTT command that reached it
        std::vector<double> tune_calls;  // every frequency it was told
        int opens = 0;                   // successful and failed
        std::string open_error;          // non-empty: opening fails with it
        std::string io_error;            // non-empty: every call and opening fail with it
        std::optional<RigConfig> last_config;
    };

    // Reads or changes the radio under the lock, then wakes the waiters.
    template <class F> auto with(F f) {
        std::unique_lock lock(m_);
        struct Notify {
            std::condition_variable& cv;
            ~Notify() { cv.notify_all(); }
        } notify{cv_};
        return f(radio_);
    }
    // Waits (generously) until the radio satisfies the test.
    template <class P> bool wait(P pred, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(m_);
        return cv_.wait_for(lock, timeout, [&] { return pred(radio_); });
    }

    Result<std::unique_ptr<Rig>> open(const RigConfig& config) override {
        std::lock_guard lock(m_);
        ++radio_.opens;
        radio_.last_config = config;
        cv_.notify_all();
        if (!radio_.open_error.empty()) return Error{radio_.open_error};
        if (!radio_.io_error.empty()) return Error{radio_.io_error};
        return std::unique_ptr<Rig>(std::make_unique<FakeRig>(*this));
    }
    std::vector<RigModel> models() override { return {{1, "Hamlib", "Dummy"}, {2, "Hamlib", "NET rigctl"}}; }

private:
    class FakeRig final : public Rig {
    public:
        explicit FakeRig(FakeRigDriver& d) : d_(d) {}
        Result<double> frequency() override {
            return d_.with([](Radio& r) -> Result<double> {
                if (!r.io_error.empty()) return Error{r.io_error};
                return r.freq_hz;
            });
        }
        Result<std::string> mode() override {
            return d_.with([](Radio& r) -> Result<std::string> {
                if (!r.io_error.empty()) return Error{r.io_error};
                return r.mode;
            });
        }
        std::string set_ptt(bool on) override {
            return d_.with([&](Radio& r) {
                if (!r.io_error.empty()) return r.io_error;
                r.ptt_calls.push_back(on);
                r.ptt = on;
                return std::string();
            });
        }
        std::string set_frequency(double hz) override {
            return d_.with([&](Radio& r) {
                if (!r.io_error.empty()) return r.io_error;
                r.tune_calls.push_back(hz);
                r.freq_hz = hz;
                return std::string();
            });
        }

    private:
        FakeRigDriver& d_;
    };

    std::mutex m_;
    std::condition_variable cv_;
    Radio radio_;
};

} // namespace zeb::test
