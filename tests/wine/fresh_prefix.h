#pragma once
// A wine prefix of its own for one test, as a new Windows user's machine is:
// nothing installed, wine's defaults. Made in a temporary folder (about ten
// seconds) and removed with the object, after its programs are ended.
//
//   test::FreshPrefix fresh;
//   ASSERT_TRUE(fresh.wine().ok()) << fresh.wine().error();
//
// Its programs get a home folder of their own: wine links the Windows user's
// Desktop and Documents to the Linux home, and an installer's shortcuts must
// not land in the real one. Wine's desktop integration is off too (no menu
// entries or icons written for them).
#include "support/temp_data.h"
#include "wine/wine_run.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zeb::test {

class FreshPrefix {
public:
    FreshPrefix() : wine_(boot(tmp_.path / "prefix")) {}
    ~FreshPrefix() {
        if (!wine_.program().empty()) end_all();
    }
    FreshPrefix(const FreshPrefix&) = delete;
    FreshPrefix& operator=(const FreshPrefix&) = delete;

    const Wine& wine() const { return wine_; }
    // What every program run in this prefix is given.
    std::vector<std::pair<std::string, std::string>> env() const {
        return {{"WINEPREFIX", (tmp_.path / "prefix").string()},
                {"HOME", (tmp_.path / "home").string()},
                {"WINEDEBUG", "-all"},
                {"WINEDLLOVERRIDES", "winemenubuilder.exe=d"}};
    }
    // Runs a program in the prefix and waits until every program it started
    // has ended (an installer's helpers, the uninstaller's copy of itself).
    WineRan run(const std::vector<std::string>& argv,
                const std::vector<std::pair<std::string, std::string>>& more = {}, double timeout_s = 120.0) const {
        WineRan r = launch(argv, more, timeout_s);
        settle();
        return r;
    }
    // Runs a program in the prefix, without waiting for what it started.
    WineRan launch(std::vector<std::string> argv, const std::vector<std::pair<std::string, std::string>>& more = {},
                   double timeout_s = 120.0) const {
        auto all = env();
        all.insert(all.end(), more.begin(), more.end());
        argv.insert(argv.begin(), wine_.program());
        return Wine::run_native(argv, tmp_.path, all, timeout_s);
    }
    // Ends every program of the prefix.
    void end_all() const { Wine::run_native({Wine::server_of(wine_.program()), "-k"}, tmp_.path, env(), 60.0); }
    void settle() const { Wine::run_native({Wine::server_of(wine_.program()), "-w"}, tmp_.path, env(), 120.0); }
    const std::filesystem::path& dir() const { return tmp_.path; }

private:
    Wine boot(const std::filesystem::path& prefix) {
        const std::string program = Wine::default_program();
        if (!program.empty()) {
            std::filesystem::create_directories(prefix);
            std::filesystem::create_directories(tmp_.path / "home");
            Wine::run_native({program, "wineboot", "-i"}, tmp_.path, env(), 180.0);
            // The registry files are written when the prefix's server ends.
            Wine::run_native({Wine::server_of(program), "-w"}, tmp_.path, env(), 120.0);
        }
        return Wine(prefix);
    }

    TempDir tmp_; // first: the prefix lives in it
    Wine wine_;
};

} // namespace zeb::test
