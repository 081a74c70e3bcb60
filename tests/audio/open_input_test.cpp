// RttyApp::open_input: which device is asked for, and what the operator is told.
#include "app/model/rtty_app.h"
#include "support/fakes.h"
#include "support/temp_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zeb {
namespace {

std::unique_ptr<RttyApp> make_app(Platform p, Settings s = Settings{}) {
    return std::make_unique<RttyApp>(p, LaunchOptions{}, std::move(s));
}

// Every test with a data folder of its own, away from the operator's.
class OpenInput : public ::testing::Test {
protected:
    test::ScopedDataDir data;
};

// Streams that count themselves, so a test can see whether the old input
// was still alive when the next one was opened.
struct Census {
    int alive = 0;
    // One entry per open request, holding the number of streams alive at that moment; 0 means the
    // previous input had already been destroyed.
    std::vector<int> alive_at_open;
    std::vector<std::optional<std::string>> names;
};

class CountedCapture final : public CaptureStream {
public:
    // The stream keeps a reference to the census and writes to it again in its destructor, so the
    // census must outlive every stream made from it.
    CountedCapture(Census& c, std::string name, std::uint32_t rate) : c_(c), name_(std::move(name)), rate_(rate) {
        ++c_.alive;
    }
    ~CountedCapture() override { --c_.alive; }
    std::vector<float> take() override { return {}; }
    const std::string& name() const override { return name_; }
    std::uint32_t rate() const override { return rate_; }

private:
    Census& c_;
    std::string name_;
    std::uint32_t rate_;
};

class CountingHost final : public AudioHost {
public:
    Census census;
    std::string device = "Scheda USB";
    std::uint32_t rate = 44100;
    // While this holds a text, each open_input call fails with it; when empty, opening succeeds.
    std::optional<std::string> fail;

    Result<std::unique_ptr<CaptureStream>> open_input(const std::optional<std::string>& name) override {
        // Both records are made before the failure check, so refused requests are logged too, and
        // before the new stream exists, so it does not count itself.
        census.alive_at_open.push_back(census.alive);
        census.names.push_back(name);
        if (fail) return Error{*fail};
        return std::unique_ptr<CaptureStream>(std::make_unique<CountedCapture>(census, device, rate));
    }
    Result<std::unique_ptr<PlaybackStream>> open_output(const std::optional<std::string>&) override {
        return Error{"non usato"};
    }
    std::vector<std::string> input_devices() override { return {device}; }
    std::vector<std::string> output_devices() override { return {}; }
};

TEST_F(OpenInput, ReportsTheOutcome) {
    struct Case {
        std::optional<std::string> error;
        std::string device;
        std::uint32_t rate;
        std::string want_status;
        std::optional<std::string> want_error;
    };
    const std::vector<Case> cases{
        {std::nullopt, "Scheda USB", 48000, "Ingresso: Scheda USB (48000 Hz)", std::nullopt},
        {std::nullopt, "Microfono «2» (USB)", 11025, "Ingresso: Microfono «2» (USB) (11025 Hz)", std::nullopt},
        {std::nullopt, "", 8000, "Ingresso:  (8000 Hz)", std::nullopt},
        {"dispositivo 'Radio' non trovato", "x", 48000, "prima",
         "Scheda audio non disponibile: dispositivo 'Radio' non trovato"},
        {"nessun ingresso audio", "x", 48000, "prima", "Scheda audio non disponibile: nessun ingresso audio"},
    };
    for (const Case& c : cases) {
        test::FakeClock clock;
        CountingHost host;
        Platform p{&clock, nullptr, nullptr, &host, nullptr};
        auto app = make_app(p);
        host.device = c.device;
        host.rate = c.rate;
        host.fail = c.error;
        app->messages.set(Topic::Action, "prima");
        app->messages.error(Topic::Input, "errore precedente");

        app->open_input();

        // The input's own message says which input is open, or why none is;
        // the operator's last action keeps its message.
        EXPECT_EQ(app->messages.text(Topic::Input), c.want_error ? *c.want_error : c.want_status) << c.device;
        EXPECT_EQ(app->messages.text(Topic::Action), "prima") << c.device;
        EXPECT_EQ(app->sources.input != nullptr, !c.error) << c.device;
        EXPECT_EQ(host.census.alive, c.error ? 0 : 1) << "exactly the new input stays open";
        if (app->sources.input) {
            EXPECT_EQ(app->sources.input->name(), c.device);
        }
    }
}

TEST_F(OpenInput, ReleasesTheOldInputBeforeOpeningAgain) {
    test::FakeClock clock;
    CountingHost host;
    Platform p{&clock, nullptr, nullptr, &host, nullptr};
    auto app = make_app(p); // opens once at start
    app->open_input();
    app->open_input();
    host.fail = "dispositivo occupato";
    app->open_input();
    EXPECT_EQ(host.census.alive_at_open, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(app->sources.input, nullptr) << "a failed reopen leaves no input, not the old one";
    EXPECT_EQ(host.census.alive, 0);
}

TEST_F(OpenInput, AsksForTheConfiguredDevice) {
    for (const std::optional<std::string>& name :
         {std::optional<std::string>{}, std::optional<std::string>{"Scheda USB"},
          std::optional<std::string>{"Line In (Realtek)"}}) {
        test::FakeClock clock;
        CountingHost host;
        Platform p{&clock, nullptr, nullptr, &host, nullptr};
        Settings s;
        s.input_device = name;
        auto app = make_app(p, s);
        app->open_input();
        ASSERT_EQ(host.census.names.size(), 2u) << "start-up and the explicit call";
        EXPECT_EQ(host.census.names[0], name) << "at start-up";
        EXPECT_EQ(host.census.names[1], name);
    }
}

TEST_F(OpenInput, SuccessAfterFailureClearsTheError) {
    test::FakePlatform fp;
    fp.audio.input_error = "nessun ingresso audio";
    auto app = make_app(fp.platform());
    EXPECT_EQ(app->messages.text(Topic::Input), "Scheda audio non disponibile: nessun ingresso audio") << "at start-up";
    EXPECT_EQ(app->sources.input, nullptr);

    fp.audio.input_error.reset();
    app->open_input();
    ASSERT_NE(app->sources.input, nullptr);
    EXPECT_EQ(app->sources.input.get(), fp.audio.last_input);
    EXPECT_EQ(app->messages.text(Topic::Input), "Ingresso: Finto ingresso (48000 Hz)");

    // Failing again drops the input, and its message says so in place of
    // the input that is no longer open.
    fp.audio.input_error = "dispositivo 'Finto ingresso' non trovato";
    app->open_input();
    EXPECT_EQ(app->messages.text(Topic::Input), "Scheda audio non disponibile: dispositivo 'Finto ingresso' non trovato");
    EXPECT_EQ(app->sources.input, nullptr);
    EXPECT_EQ(fp.audio.input_opens, 3);
}

TEST_F(OpenInput, WithoutAudioHostReportsNoInput) {
    test::FakeClock clock;
    auto app = make_app(Platform{&clock, nullptr, nullptr, nullptr, nullptr});
    app->messages.set(Topic::Action, "prima");
    app->open_input();
    EXPECT_EQ(app->sources.input, nullptr);
    EXPECT_EQ(app->messages.text(Topic::Action), "prima");
    EXPECT_EQ(app->messages.text(Topic::Input), "Scheda audio non disponibile: nessun ingresso audio");
}

// A capture stream that dies (its server gone) is closed and said so; while
// the sound card is the source it is opened again every three seconds, and
// reception goes on once the device is back. Choosing another source stops
// the retries.
TEST_F(OpenInput, ALostInputIsOpenedAgainWhenItComesBack) {
    test::FakePlatform fp;
    auto app = make_app(fp.platform());
    ASSERT_NE(app->sources.input, nullptr);
    const int opens = fp.audio.input_opens;
    fp.audio.last_input->dead = "Connection refused";
    fp.audio.input_error = "Connection refused";
    fp.clock.advance(0.02);
    app->frame_io();
    EXPECT_EQ(app->sources.input, nullptr);
    EXPECT_EQ(app->messages.text(Topic::Input), "Scheda audio non disponibile: Connection refused");

    // Nothing tried for three seconds; then a try, the device still gone.
    for (int i = 0; i < 11; ++i) {
        fp.clock.advance(0.25);
        app->frame_io();
    }
    EXPECT_EQ(fp.audio.input_opens, opens);
    fp.clock.advance(0.25);
    app->frame_io();
    EXPECT_EQ(fp.audio.input_opens, opens + 1);
    EXPECT_EQ(app->sources.input, nullptr);

    // Back: the next try opens it and says so.
    fp.audio.input_error.reset();
    for (int i = 0; i < 13; ++i) {
        fp.clock.advance(0.25);
        app->frame_io();
    }
    ASSERT_NE(app->sources.input, nullptr);
    EXPECT_EQ(fp.audio.input_opens, opens + 2);
    EXPECT_EQ(app->messages.text(Topic::Input), "Ingresso: Finto ingresso (48000 Hz)");

    // Lost again while the demo plays: no retries until the card is chosen.
    fp.audio.last_input->dead = "Connection refused";
    app->set_source(Source::Demo);
    for (int i = 0; i < 20; ++i) {
        fp.clock.advance(0.25);
        app->frame_io();
    }
    EXPECT_EQ(fp.audio.input_opens, opens + 2);
    app->set_source(Source::SoundCard);
    EXPECT_NE(app->sources.input, nullptr) << "chosen again: opened at once";
}

} // namespace
} // namespace zeb
