#pragma once
// Runs the built zeb-tty-cli (or another program) as a child process with a
// given standard input, capturing its output and exit status.
#include "support/temp_data.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zeb::test {

struct Ran {
    int status = -1; // exit status, or -1 when the child did not exit normally
    std::string out, err;
};

inline std::string shell_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    return q + "'";
}

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// argv[0] is the program. The child runs in `dir`, and its HOME and data
// folders point there too.
inline Ran run_program(const std::vector<std::string>& argv, const std::string& input,
                       const std::filesystem::path& dir) {
    const auto in = dir / "stdin.txt", out = dir / "stdout.txt", err = dir / "stderr.txt";
    ScopedDataDir::write(in, input);
    std::string cmd = "cd " + shell_quote(dir.string()) + " && HOME=" + shell_quote(dir.string()) +
                      " XDG_DATA_HOME=" + shell_quote(dir.string()) +
                      " APPDATA=" + shell_quote(dir.string());
    for (const auto& a : argv)
        cmd.append(" ").append(shell_quote(a));
    cmd += " <" + shell_quote(in.string()) + " >" + shell_quote(out.string()) + " 2>" +
           shell_quote(err.string());
    const int raw = std::system(cmd.c_str());
    Ran r;
    r.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

// ZEB_CLI_EXE, with ZEB_CLI_EMULATOR (wine) before it, puts another build of
// the program under the same tests: make test-windows runs the Windows one.
inline Ran run_cli(std::vector<std::string> args, const std::string& input,
                   const std::filesystem::path& dir) {
    const char* exe = std::getenv("ZEB_CLI_EXE");
    args.insert(args.begin(), exe && *exe ? exe : ZEB_CLI);
    if (const char* emulator = std::getenv("ZEB_CLI_EMULATOR"); emulator && *emulator) {
        args.insert(args.begin(), emulator);
    }
    return run_program(args, input, dir);
}

} // namespace zeb::test
