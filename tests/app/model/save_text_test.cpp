/*
 * Checks how the received text is written to a file picked in a save dialog. The fixture fills the
 * app's text view with numbered lines and queues the dialog's answer in the fake platform;
 * save_text then runs on that view, and the tests compare the file, the dialog request and the
 * status message. A reply has to be queued before the call, since an empty queue counts as a
 * cancelled dialog.
 */
#include "app/app_env.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zeb {
namespace {

std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

class SaveText : public ::testing::Test {
protected:
    test::TempHome home;
    test::FakePlatform fakes;
    std::unique_ptr<RttyApp> app = test::make_app(fakes.platform());

    // Starts from one empty line and closes each line after filling it, so n filled lines are
    // followed by an empty one: fill(3) leaves 4 lines.
    void fill(int n) {
        app->rx_text.lines.assign(1, Line{});
        for (int i = 0; i < n; ++i) {
            push_text(app->rx_text.lines, Kind::Rx, "RX" + std::to_string(i) + " ");
            push_text(app->rx_text.lines, Kind::Tx, "TX");
            new_line(app->rx_text.lines);
        }
    }
};

TEST_F(SaveText, WritesEveryLineNotOnlyTheShownOnes) {
    fill(450);
    const auto path = home.root() / "out.txt";
    { std::ofstream(path) << std::string(100000, 'x'); } // replaced, not appended to
    fakes.dialogs.replies.push_back(path);
    // A message set beforehand shows that a successful save leaves the status line alone.
    app->messages.set(Topic::Action, "prima");
    save_text(app->rx_text, app->platform, app->messages);

    ASSERT_EQ(fakes.dialogs.calls.size(), 1u);
    const auto& call = fakes.dialogs.calls[0];
    EXPECT_TRUE(call.save);
    EXPECT_EQ(call.filter.name, "Testo");
    EXPECT_EQ(call.filter.extensions, std::vector<std::string>{"txt"});
    EXPECT_EQ(call.proposed, "ricevuto.txt");

    std::string want;
    for (int i = 0; i < 450; ++i) want += "RX" + std::to_string(i) + " TX\n";
    want += "\n"; // the empty line being received
    EXPECT_EQ(read_file(path), want);
    EXPECT_EQ(app->messages.latest(), "prima");
}

TEST_F(SaveText, CancelDoesNothing) {
    fill(3);
    app->messages.set(Topic::Action, "prima");
    auto listing = [&] {
        std::vector<std::filesystem::path> v;
        for (const auto& e : std::filesystem::recursive_directory_iterator(home.root())) v.push_back(e.path());
        return v;
    };
    const auto before = listing();
    save_text(app->rx_text, app->platform, app->messages); // no reply queued: cancelled
    EXPECT_EQ(fakes.dialogs.calls.size(), 1u);
    EXPECT_EQ(app->messages.latest(), "prima");
    EXPECT_EQ(listing(), before);
}

TEST_F(SaveText, FailedWriteIsReported) {
    fill(3);
    struct Case {
        std::filesystem::path path;
        const char* why;
    } cases[] = {
        {home.root() / "no-such-folder" / "t.txt", "missing folder"},
        {home.root(), "a folder"},
        {"/dev/full", "disk full (caught when the file is closed)"},
    };
    for (const Case& c : cases) {
        // The full device exists on some systems only; elsewhere this case is skipped.
        if (c.path == "/dev/full" && !std::filesystem::exists(c.path)) continue;
        app->messages.clear_all();
        fakes.dialogs.replies.push_back(c.path);
        save_text(app->rx_text, app->platform, app->messages);
        const std::string prefix = "Impossibile salvare il testo: ";
        // rfind with start 0 can match at the front only, so 0 means the message begins with the
        // prefix; the next check wants a reason after it.
        EXPECT_EQ(app->messages.latest().rfind(prefix, 0), 0u) << c.why << ": " << app->messages.latest();
        EXPECT_GT(app->messages.latest().size(), prefix.size()) << c.why;
    }
}

} // namespace
} // namespace zeb
