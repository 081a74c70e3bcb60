// RttyApp::open_input: which device is asked for, and what the operator is told.
#include "app/model/rtty_app.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zeb {
namespace {

// The platform holds plain pointers, so callers declare the clock and the host before the app;
// locals are destroyed in reverse order, and the app is gone before what it points to.
// Constructing the app already opens the input once, so whatever a test wants to see at start-up
// must be set before this call.
std::unique_ptr<RttyApp> make_app(Platform p, Settings s = Settings{}) {
    LaunchOptions launch;
    launch.no_files = true;
    return std::make_unique<RttyApp>(p, launch, std::move(s));
}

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

TEST(OpenInput, ReportsTheOutcome) {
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
        // Set after make_app, so the start-up open has already succeeded with the host's defaults.
        // Each case thus begins with a live input, and the failing ones must also get rid of it.
        host.device = c.device;
        host.rate = c.rate;
        host.fail = c.error;
        // Marker values replace what start-up left behind: a success has to overwrite the status
        // and clear the error, while a failure has to leave "prima" alone and replace the old
        // error text.
        app->status = "prima";
        app->sources.audio_error = "errore precedente";

        app->open_input();

        EXPECT_EQ(app->status, c.want_status) << c.device;
        EXPECT_EQ(app->sources.audio_error, c.want_error) << c.device;
        EXPECT_EQ(app->sources.input != nullptr, !c.error) << c.device;
        EXPECT_EQ(host.census.alive, c.error ? 0 : 1) << "exactly the new input stays open";
        if (app->sources.input) {
            EXPECT_EQ(app->sources.input->name(), c.device);
        }
    }
}

TEST(OpenInput, ReleasesTheOldInputBeforeOpeningAgain) {
    test::FakeClock clock;
    CountingHost host;
    Platform p{&clock, nullptr, nullptr, &host, nullptr};
    auto app = make_app(p); // opens once at start
    app->open_input();
    app->open_input();
    host.fail = "dispositivo occupato";
    app->open_input();
    // Four requests: start-up, two successful reopens and the failing one. Had the app kept the
    // old stream until its replacement arrived, the list would read 0, 1, 1, 1.
    EXPECT_EQ(host.census.alive_at_open, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(app->sources.input, nullptr) << "a failed reopen leaves no input, not the old one";
    EXPECT_EQ(host.census.alive, 0);
}

TEST(OpenInput, AsksForTheConfiguredDevice) {
    for (const std::optional<std::string>& name :
         {std::optional<std::string>{}, std::optional<std::string>{"Scheda USB"},
          std::optional<std::string>{"Line In (Realtek)"}}) {
        test::FakeClock clock;
        CountingHost host;
        Platform p{&clock, nullptr, nullptr, &host, nullptr};
        Settings s;
        // Must be in the settings before the app is built, because the constructor makes the first
        // request. An unset name has to reach the host still unset, not as an empty string.
        s.input_device = name;
        auto app = make_app(p, s);
        app->open_input();
        ASSERT_EQ(host.census.names.size(), 2u) << "start-up and the explicit call";
        EXPECT_EQ(host.census.names[0], name) << "at start-up";
        EXPECT_EQ(host.census.names[1], name);
    }
}

TEST(OpenInput, SuccessAfterFailureClearsTheError) {
    test::FakePlatform fp;
    // Set before the app exists, so that the start-up open is the one that fails.
    fp.audio.input_error = "nessun ingresso audio";
    auto app = make_app(fp.platform());
    EXPECT_EQ(app->sources.audio_error, "Scheda audio non disponibile: nessun ingresso audio") << "at start-up";
    EXPECT_EQ(app->sources.input, nullptr);

    fp.audio.input_error.reset();
    app->open_input();
    EXPECT_EQ(app->sources.audio_error, std::nullopt);
    ASSERT_NE(app->sources.input, nullptr);
    // Compares addresses: the app must hold the very stream the fake handed out last.
    EXPECT_EQ(app->sources.input.get(), fp.audio.last_input);
    EXPECT_EQ(app->status, "Ingresso: Finto ingresso (48000 Hz)");

    // Failing again keeps the last good status but drops the input.
    fp.audio.input_error = "dispositivo 'Finto ingresso' non trovato";
    app->open_input();
    EXPECT_EQ(app->status, "Ingresso: Finto ingresso (48000 Hz)");
    EXPECT_EQ(app->sources.audio_error, "Scheda audio non disponibile: dispositivo 'Finto ingresso' non trovato");
    EXPECT_EQ(app->sources.input, nullptr);
    // The failed start-up, the successful reopen and the last failure; refused attempts count as
    // well.
    EXPECT_EQ(fp.audio.input_opens, 3);
}

TEST(OpenInput, WithoutAudioHostReportsNoInput) {
    test::FakeClock clock;
    // The null fourth entry is the audio host. Both the constructor and open_input must cope with
    // it, and the operator reads the same message as when a host answers "nessun ingresso audio".
    auto app = make_app(Platform{&clock, nullptr, nullptr, nullptr, nullptr});
    app->status = "prima";
    app->open_input();
    EXPECT_EQ(app->sources.input, nullptr);
    EXPECT_EQ(app->status, "prima");
    EXPECT_EQ(app->sources.audio_error, "Scheda audio non disponibile: nessun ingresso audio");
}

} // namespace
} // namespace zeb
