/*
 * Runs the file dialogs against a fake zenity, a shell script placed first on PATH, so no window
 * opens and every answer is chosen by the test. A test writes the script, starts a dialog and
 * calls poll until the reply callback has run; then it checks the path and the arguments the
 * script recorded. PATH belongs to the whole process, so it is changed in SetUp and put back in
 * TearDown. The argument list is also checked by itself, without starting a program.
 */
#include "platform/posix/zenity_dialogs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

namespace {

TEST(ZenityArgs, Table) {
    struct Case {
        bool save;
        zeb::FileFilter filter;
        std::string proposed;
        Args expected;
    };
    // Each extension is listed as given, then in lower and upper case, without repeats: "7z" gives
    // two patterns and "123" one. No extensions means no filter argument, and a proposed name
    // counts only when saving and not empty. "$(rm -rf x)" stays plain text inside one argument.
    const Case cases[] = {
        {false, {"Registrazione WAV", {"wav"}}, "",
         {"zenity", "--file-selection", "--file-filter=Registrazione WAV | *.wav *.WAV"}},
        {true, {"Testo", {"txt"}}, "ricevuto.txt",
         {"zenity", "--file-selection", "--save", "--confirm-overwrite", "--file-filter=Testo | *.txt *.TXT",
          "--filename=ricevuto.txt"}},
        {true, {"ADIF", {"adi", "adif"}}, "log 2026;$(rm -rf x).adi",
         {"zenity", "--file-selection", "--save", "--confirm-overwrite",
          "--file-filter=ADIF | *.adi *.ADI *.adif *.ADIF", "--filename=log 2026;$(rm -rf x).adi"}},
        // Each case once, the given one first.
        {false, {"Misto", {"LOG", "7z", "Wav", "123"}}, "ignored for open",
         {"zenity", "--file-selection", "--file-filter=Misto | *.LOG *.log *.7z *.7Z *.Wav *.wav *.WAV *.123"}},
        {true, {"Tutto", {}}, "", {"zenity", "--file-selection", "--save", "--confirm-overwrite"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter.name);
        EXPECT_EQ(zeb::zenity_args(c.save, c.filter, c.proposed), c.expected);
    }
}

// A stand-in zenity first on PATH: it records its arguments, one per line,
// then behaves as the test asks (prints a path and succeeds, or cancels).
class FakeZenity : public ::testing::Test {
protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "zeb-zenity-XXXXXX").string();
        // mkdtemp replaces the X's inside t itself, so dir_ can only be set afterwards.
        ASSERT_TRUE(::mkdtemp(t.data()));
        dir_ = t;
        const char* p = std::getenv("PATH");
        // Copied into a string at once, because setenv may invalidate the pointer that getenv
        // returned.
        old_path_ = p ? p : "";
        ::setenv("PATH", (dir_.string() + ":" + old_path_).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", old_path_.c_str(), 1);
        // With an error code, remove_all reports failure without throwing, so a cleanup problem
        // does not fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void script(const std::string& body) {
        const fs::path exe = dir_ / "zenity";
        // The stream is a temporary and closes at the end of this statement. That has to happen
        // before the script is run, since Linux refuses to execute a file still open for writing.
        // The quoted "$@" keeps an argument with spaces on one line, and the redirection empties
        // the record at each run.
        std::ofstream(exe) << "#!/bin/sh\n"
                           << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << (dir_ / "args").string()
                           << "'\n"
                           << body << "\n";
        ::chmod(exe.c_str(), 0755);
    }
    // The program name is not among "$@", so the expected lists start with the first option. An
    // argument holding a line feed would come back as two.
    Args recorded() const {
        std::ifstream f(dir_ / "args");
        Args a;
        for (std::string line; std::getline(f, line);) a.push_back(line);
        return a;
    }
    fs::path dir_;
    std::string old_path_;
};

// Starts a dialog and polls it, as the frame loop does, until it answers.
std::optional<std::filesystem::path> answer(zeb::ZenityDialogs& d, bool save, const zeb::FileFilter& filter,
                                            const std::string& proposed = {}) {
    // Two levels: the outer optional says whether the reply has come, the inner one whether it
    // carries a path. A cancelled dialog sets the outer and leaves the inner empty, which ends the
    // loop below.
    std::optional<std::optional<std::filesystem::path>> got;
    auto reply = [&](std::optional<std::filesystem::path> p) { got = std::move(p); };
    const std::string error = save ? d.save_file(filter, proposed, reply) : d.open_file(filter, reply);
    EXPECT_EQ(error, "");
    // A start that fails brings no reply, so polling on would not end.
    if (!error.empty()) return std::nullopt;
    while (!got) {
        d.poll();
        ::usleep(2000);
    }
    // The dialog must count as closed once its reply has been delivered, or the next one could not
    // start.
    EXPECT_FALSE(d.busy());
    return *got;
}

TEST_F(FakeZenity, ChosenPathIsReturnedAndArgumentsArriveWhole) {
    // The text on stderr must not end up in the path, which is taken from standard output only.
    script("echo 'noise on stderr' >&2\nprintf '/tmp/my records/rec 1.wav\\n'\nexit 0");
    zeb::ZenityDialogs d;
    const auto got = answer(d, true, {"WAV", {"wav"}}, "rec $HOME `id`.wav");
    ASSERT_TRUE(got);
    EXPECT_EQ(got->string(), "/tmp/my records/rec 1.wav");
    const Args expected{"--file-selection", "--save", "--confirm-overwrite", "--file-filter=WAV | *.wav *.WAV",
                        "--filename=rec $HOME `id`.wav"};
    EXPECT_EQ(recorded(), expected); // no shell expanded anything

    script("printf '/data/in.wav\\n'");
    const auto opened = answer(d, false, {"Registrazione WAV", {"wav"}});
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->string(), "/data/in.wav");
    EXPECT_EQ(recorded(), (Args{"--file-selection", "--file-filter=Registrazione WAV | *.wav *.WAV"}));
}

TEST_F(FakeZenity, TheWholeAnswerIsThePathLessItsFinalLineFeed) {
    // A name may hold a line feed; cutting at it would name another file.
    struct Case {
        const char* printed; // printf format
        const char* path;
    };
    // The doubled backslash leaves \n for the shell's printf to turn into a line feed. One final
    // line feed is removed and no more: "/tmp/a" with two keeps one, and a path printed without
    // any stays whole.
    const Case cases[] = {
        {"/tmp/a\\nb.wav\\n", "/tmp/a\nb.wav"},
        {"/tmp/a\\n\\n", "/tmp/a\n"},
        {"/tmp/fine.wav", "/tmp/fine.wav"},
        {"\\n/tmp/x.wav\\n", "\n/tmp/x.wav"},
    };
    zeb::ZenityDialogs d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        script(std::string("printf '") + c.printed + "'");
        const auto saved = answer(d, true, {"ADIF", {"adi"}}, "log.adi");
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->string(), c.path);
        const auto opened = answer(d, false, {"WAV", {"wav"}});
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->string(), c.path);
    }
    script("printf '\\n'"); // only the final line feed: no path
    EXPECT_FALSE(answer(d, false, {"WAV", {"wav"}}));
}

TEST_F(FakeZenity, CancelFailureAndEmptyAnswerGiveNothing) {
    zeb::ZenityDialogs d;
    struct Case {
        const char* what;
        const char* body;
    };
    // A printed path does not count unless the program also exits with 0. "error" and "killed"
    // both print one first; $$ is the script's own process id, so the latter ends by a signal
    // without an exit code.
    const Case cases[] = {
        {"cancel", "exit 1"},
        {"error", "printf '/tmp/x.wav\\n'; exit 5"},
        {"killed", "printf '/tmp/x.wav\\n'; kill -9 $$"},
        {"nothing printed", "exit 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script(c.body);
        EXPECT_FALSE(answer(d, false, {"WAV", {"wav"}}));
        EXPECT_FALSE(answer(d, true, {"WAV", {"wav"}}, "a.wav"));
    }
}

TEST_F(FakeZenity, MissingProgramIsSaidAndNoReplyComes) {
    ::setenv("PATH", dir_.c_str(), 1); // holds no zenity
    zeb::ZenityDialogs d;
    bool replied = false;
    // The failure comes back as the return value at once, and the callback is not used for it.
    EXPECT_EQ(d.open_file({"WAV", {"wav"}}, [&](auto) { replied = true; }),
              "Finestra di dialogo non disponibile: zenity non è installato");
    EXPECT_FALSE(d.busy());
    // Polling with no dialog open must be harmless and must not bring a late reply.
    d.poll();
    EXPECT_FALSE(replied);
    EXPECT_FALSE(zeb::run_dialog_program({}));
}

TEST_F(FakeZenity, OneDialogAtATimeAndPollDoesNotWaitForIt) {
    // The stand-in waits until the test lets it go.
    const fs::path go = dir_ / "go";
    // The script loops until the file "go" exists, so the test decides when the dialog ends and
    // needs no timing guess.
    script("while [ ! -e '" + go.string() + "' ]; do sleep 0.01; done\nprintf '/tmp/a.adi\\n'");
    zeb::ZenityDialogs d;
    std::optional<std::filesystem::path> got;
    int replies = 0;
    ASSERT_EQ(d.save_file({"ADIF", {"adi"}}, "a.adi", [&](auto p) { got = p, ++replies; }), "");
    // Nothing has created "go" yet, so a poll that waited for the program would hang right here.
    for (int i = 0; i < 20; ++i) d.poll(); // returns while the dialog is open
    EXPECT_TRUE(d.busy());
    EXPECT_EQ(replies, 0);
    // The refused call must leave the open dialog alone, and its callback must not run: it would
    // raise replies to 2 below.
    EXPECT_EQ(d.open_file({"WAV", {"wav"}}, [&](auto) { ++replies; }), "Una finestra di dialogo è già aperta");
    // Creates the file that releases the script.
    std::ofstream(go).put('x');
    while (d.busy()) {
        d.poll();
        ::usleep(2000);
    }
    EXPECT_EQ(replies, 1);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->string(), "/tmp/a.adi");
}

} // namespace
