// The radio's worker thread.
#include "radio/radio_link.h"

namespace zeb {

using Clock = std::chrono::steady_clock;

std::string radio_error_message(const RigConfig& config, const std::string& error, bool was_connected,
                                std::chrono::milliseconds retry) {
    const std::string where = config.port.empty() ? "modello " + std::to_string(config.model) : config.port;
    // Rounds up to whole seconds and shows at least 1: 1500 ms reads as 2 s, and 0 as 1 s.
    const auto seconds = std::max<long long>(1, (retry.count() + 999) / 1000);
    const std::string head = was_connected ? "Collegamento con la radio su " + where + " perso: "
                                           : "Radio non raggiungibile su " + where + ": ";
    return head + error + " (nuovo tentativo tra " + std::to_string(seconds) + " s)";
}

// Everything the worker keeps between rounds; only its thread touches it.
class RadioLink::Worker {
public:
    explicit Worker(RadioLink& link) : link_(link) {}

    void run() {
        for (;;) {
            Commands c = wait_for_work();
            // Handled before anything touches the radio, so commands given for a new radio never
            // reach the old one. Several changes made during one round collapse into the latest.
            if (c.generation != generation_) change_radio(c);
            // Leaves before serving; the release after the loop does the unkeying if this link
            // keyed the radio.
            if (c.stop) break;
            if (!config_) continue;
            if (!rig_ && Clock::now() >= next_try_) open();
            if (rig_) serve(c);
        }
        release();
    }

private:
    // Sleeps until a command changes or the next reading or attempt is due.
    Commands wait_for_work() {
        std::unique_lock lock(link_.m_);
        // With no radio configured there is no deadline and only a command wakes the thread.
        // Otherwise it is the next reading when the radio is open, or the next attempt when it is
        // not.
        const Clock::time_point due = !config_ ? Clock::time_point::max() : rig_ ? next_poll_ : next_try_;
        link_.cv_.wait_until(lock, due, [&] {
            const Commands& c = link_.commands_;
            // PTT and tuning wake the thread only while a radio is open; otherwise they would make
            // it spin until the next attempt. An unknown PTT state differs from both on and off,
            // so it ends the wait at once.
            return c.stop || c.generation != generation_ ||
                   (rig_ && (rig_ptt_ != std::optional<bool>(c.ptt) || c.tune_hz.has_value()));
        });
        Commands c = link_.commands_;
        // A tuning request is served once, so it is cleared under the same lock that copied it,
        // and one arriving later is kept for the next round. PTT is a lasting level and stays.
        link_.commands_.tune_hz.reset();
        return c;
    }

    void change_radio(const Commands& c) {
        // The old radio is unkeyed and closed before its configuration is replaced.
        release();
        generation_ = c.generation;
        config_ = c.config;
        ptt_owed_ = false;
        lost_ = false;
        next_try_ = Clock::now();
        publish([&](RadioState& s) {
            s.link = config_ ? RadioLinkState::Connecting : RadioLinkState::Off;
            s.message.clear();
            s.ptt = false;
        });
    }

    void open() {
        auto r = link_.driver_.open(*config_);
        if (!r) {
            // Not a drop in itself: the message speaks of a lost connection only if the radio had
            // been up earlier.
            fail(r.error(), false);
            return;
        }
        rig_ = std::move(r).value();
        lost_ = false;
        // A PTT keyed before the link dropped is released first of all.
        rig_ptt_ = ptt_owed_ ? std::nullopt : std::optional<bool>(false);
        // Due at once, so the first reading follows in the same round.
        next_poll_ = Clock::now();
        publish([](RadioState& s) {
            s.link = RadioLinkState::Connected;
            s.message.clear();
        });
    }

    void serve(const Commands& c) {
        if (rig_ptt_ != c.ptt) {
            // Noted before the call, because a keying command that reports failure may still have
            // keyed the radio. Once a command succeeds, the debt follows the confirmed state.
            if (c.ptt) ptt_owed_ = true;
            if (std::string e = rig_->set_ptt(c.ptt); !e.empty()) return fail(e, true);
            rig_ptt_ = c.ptt;
            ptt_owed_ = c.ptt;
            publish([&](RadioState& s) { s.ptt = c.ptt; });
        }
        if (c.tune_hz) {
            if (std::string e = rig_->set_frequency(*c.tune_hz); !e.empty()) return fail(e, true);
            next_poll_ = Clock::now(); // read it back at once
        }
        if (Clock::now() >= next_poll_) read();
    }

    void read() {
        auto f = rig_->frequency();
        if (!f) return fail(f.error(), true);
        auto m = rig_->mode();
        if (!m) return fail(m.error(), true);
        // Set only after both readings succeed, and counted from their end, so a slow radio gets
        // the full interval of rest between polls.
        next_poll_ = Clock::now() + link_.timing_.poll;
        publish([&](RadioState& s) {
            s.freq_hz = f.value();
            s.mode = m.value();
            ++s.readings;
        });
    }

    void fail(const std::string& error, bool dropped) {
        // Once lost, the link stays lost through failed attempts: a drop followed by a refused
        // open still reports Lost, until an open succeeds.
        const bool was_connected = dropped || lost_;
        lost_ = was_connected;
        // Closes the radio but leaves ptt_owed_ alone, so that the next successful open treats the
        // PTT state as unknown and sends the commanded one.
        rig_.reset();
        rig_ptt_.reset();
        next_try_ = Clock::now() + link_.timing_.retry;
        const std::string text = radio_error_message(*config_, error, was_connected, link_.timing_.retry);
        publish([&](RadioState& s) {
            s.link = was_connected ? RadioLinkState::Lost : RadioLinkState::Connecting;
            s.message = text;
            s.ptt = false;
        });
    }

    // Closes the radio, unkeying it first when this link keyed it.
    void release() {
        // The result is ignored, since the radio is being closed either way.
        if (rig_ && ptt_owed_) rig_->set_ptt(false);
        rig_.reset();
        rig_ptt_.reset();
        ptt_owed_ = false;
    }

    // The change runs under the link's mutex, which is not recursive: it must stay brief and must
    // not call back into the link's locking methods.
    void publish(auto&& change) {
        std::lock_guard lock(link_.m_);
        change(link_.state_);
    }

    RadioLink& link_;
    std::uint64_t generation_ = 0;
    std::optional<RigConfig> config_;
    std::unique_ptr<Rig> rig_;
    std::optional<bool> rig_ptt_; // what the radio is known to do; nothing: unknown
    bool ptt_owed_ = false;       // this link may have left the radio keyed
    bool lost_ = false;           // it was up, and has not come back yet
    Clock::time_point next_try_{};
    Clock::time_point next_poll_{};
};

RadioLink::RadioLink(RigDriver& driver, RadioTiming timing) : driver_(driver), timing_(timing) {}

// Changes made in one call are seen by the worker together. Notifying after the unlock spares the
// woken thread a wait for the mutex.
void RadioLink::command(auto&& change) {
    {
        std::lock_guard lock(m_);
        change(commands_);
    }
    cv_.notify_one();
}

RadioLink::~RadioLink() {
    if (!thread_.joinable()) return;
    command([](Commands& c) {
        c.ptt = false;
        c.stop = true;
    });
    // Waits for any radio call in progress to return, then for the worker's unkeying and closing.
    thread_.join();
}

void RadioLink::connect(const RigConfig& config) {
    command([&](Commands& c) {
        c.config = config;
        // The worker compares this number and not the settings, so connecting again with the same
        // configuration reopens the radio.
        ++c.generation;
        c.tune_hz.reset();
    });
    // The thread starts with the first connect, after the command is stored, and then serves later
    // ones too.
    if (!thread_.joinable()) thread_ = std::thread([this] { Worker(*this).run(); });
}

// The worker closes the radio but keeps running, idle until the next connect or the destructor.
void RadioLink::disconnect() {
    command([](Commands& c) {
        c.config.reset();
        ++c.generation;
        c.ptt = false;
        c.tune_hz.reset();
    });
}

// Returns before the radio has acted; the confirmed result shows up in state.
void RadioLink::set_ptt(bool on) {
    command([&](Commands& c) { c.ptt = on; });
}

// A newer request replaces one the worker has not yet taken.
void RadioLink::set_frequency(double hz) {
    command([&](Commands& c) { c.tune_hz = hz; });
}

RadioState RadioLink::state() const {
    std::lock_guard lock(m_);
    return state_;
}

} // namespace zeb
