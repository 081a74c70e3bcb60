/*
 * Checks how the command line becomes launch options, by running a table of argument lists through
 * the parser and comparing the three results. An empty list is tested apart, since each row of the
 * table has at least a program name.
 */
#include "app/model/rtty_app.h"
#include "util/path_utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* what;
    std::vector<const char*> args; // program name included
    // nullopt where no path may be taken from the arguments.
    std::optional<std::string> screenshot;
    bool contest;
    bool show_macros;
};

TEST(LaunchOptions, CommandLineTable) {
    // The word after --screenshot is read twice: in the row with --contest there, it becomes the
    // path and still switches contest mode on. Options match whole words only, so "--contest "
    // with its trailing space is ignored.
    const Case cases[] = {
        {"no options", {"zeb-tty"}, std::nullopt, false, false},
        {"screenshot as the last argument starts normally", {"zeb-tty", "--screenshot"}, std::nullopt, false, false},
        {"screenshot last after other options", {"zeb-tty", "--contest", "--screenshot"}, std::nullopt, true, false},
        {"all three", {"zeb-tty", "--screenshot", "out/shot.png", "--contest", "--show-macros"}, "out/shot.png", true, true},
        {"any order", {"zeb-tty", "--show-macros", "--screenshot", "a b/c.jpg"}, "a b/c.jpg", false, true},
        {"first screenshot wins", {"zeb-tty", "--screenshot", "one.png", "--screenshot", "two.png"}, "one.png", false, false},
        {"the word after --screenshot is its path, whatever it is",
         {"zeb-tty", "--screenshot", "--contest"}, "--contest", true, false},
        {"case-sensitive and exact",
         {"zeb-tty", "--Contest", "--SCREENSHOT", "x.png", "--show-macros=1", "-contest", "--contest "},
         std::nullopt, false, false},
        {"unknown arguments ignored", {"zeb-tty", "file.wav", "--contest", "-v"}, std::nullopt, true, false},
        {"the program name is only a name", {"/usr/bin/zeb-tty"}, std::nullopt, false, false},
        {"the path is UTF-8 text", {"zeb-tty", "--screenshot", "cartella è/schermata ✓.png"},
         "cartella è/schermata ✓.png", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The vector has no null pointer after its last argument, unlike a real argv, so the
        // parser must go by the count, above all when --screenshot comes last.
        const auto o = zeb::LaunchOptions::parse(static_cast<int>(c.args.size()), c.args.data());
        // Once both sides agree on having a path, the check on c.screenshot covers dereferencing
        // either one.
        ASSERT_EQ(o.screenshot.has_value(), c.screenshot.has_value());
        if (c.screenshot) {
            EXPECT_EQ(zeb::path_utf8(*o.screenshot), *c.screenshot);
        }
        EXPECT_EQ(o.contest, c.contest);
        EXPECT_EQ(o.show_macros, c.show_macros);
    }
}

TEST(LaunchOptions, EmptyArgumentList) {
    // With a count of zero the pointer is null, so not even the program name may be read.
    const auto o = zeb::LaunchOptions::parse(0, nullptr);
    EXPECT_FALSE(o.screenshot);
    EXPECT_FALSE(o.contest);
    EXPECT_FALSE(o.show_macros);
}

} // namespace
