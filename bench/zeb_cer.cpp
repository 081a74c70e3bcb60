// zeb-cer: character error rate of the receiver on white Gaussian noise.
//
// Makes one recording per SNR (-10, -8, -6, -4 dB in 2500 Hz; fixed seeds) of
// the same text sent by the program's own modulator (2125/2295 Hz, 45.45 baud,
// 1.5 stop bits), decodes each with `zeb-tty-cli decode` (default settings,
// then --squelch 0) and with minimodem when it is installed, and prints the
// character error rate of each: edit distance to the sent text / its length.
//
//   zeb-cer [--chars N] [--keep DIR] [--cli PATH]
//
// --keep DIR keeps the recordings and the sent text (testo.txt) in DIR.
#include "support/cer_signal.h"
#include "wav/wav.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool write_noisy(const fs::path& path, const std::vector<double>& clean, double snr_db, unsigned seed) {
    const std::vector<float> s = zeb::test::cer_noisy(clean, snr_db, seed);
    auto w = zeb::WavWriter::create(path);
    if (!w) {
        std::fprintf(stderr, "zeb-cer: %s: %s\n", path.c_str(), w.error().c_str());
        return false;
    }
    w.value().write(s);
    w.value().finish();
    return true;
}

// Standard output of a program, or nothing when it cannot run or fails.
std::optional<std::string> capture(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

std::string without_cr(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != '\r') out += c;
    return out;
}

std::size_t edit_distance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> prev(b.size() + 1), cur(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) prev[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t sub = prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            cur[j] = std::min({sub, prev[j] + 1, cur[j - 1] + 1});
        }
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

std::string percent(std::optional<std::string> decoded, const std::string& ref) {
    if (!decoded) return "      -";
    const double cer = static_cast<double>(edit_distance(ref, without_cr(*decoded))) / static_cast<double>(ref.size());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%6.2f%%", 100.0 * cer);
    return buf;
}

bool have_minimodem() {
    return capture({"sh", "-c", "command -v minimodem"}).has_value();
}

} // namespace

int main(int argc, char** argv) {
    std::size_t chars = 4000;
    std::optional<fs::path> keep;
    std::string cli = ZEB_CLI;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--chars" && i + 1 < argc) chars = std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--keep" && i + 1 < argc) keep = argv[++i];
        else if (a == "--cli" && i + 1 < argc) cli = argv[++i];
        else {
            std::fprintf(stderr, "uso: zeb-cer [--chars N] [--keep DIR] [--cli PATH]\n");
            return 2;
        }
    }
    fs::path dir;
    if (keep) {
        dir = *keep;
        fs::create_directories(dir);
    } else {
        std::string t = (fs::temp_directory_path() / "zeb-cer-XXXXXX").string();
        if (!mkdtemp(t.data())) return 1;
        dir = t;
    }

    const std::string text = zeb::test::cer_text(chars, zeb::test::CER_TEXT_SEED);
    if (keep) {
        if (std::FILE* t = std::fopen((dir / "testo.txt").c_str(), "wb")) {
            std::fwrite(text.data(), 1, text.size(), t);
            std::fclose(t);
        }
    }
    const auto clean = zeb::test::cer_modulate(text);
    const bool mm = have_minimodem();
    std::printf("%zu characters, %.0f s of audio per file, files in %s\n", text.size(),
                static_cast<double>(clean.size()) / zeb::SAMPLE_RATE, dir.c_str());
    std::printf("SNR (2500 Hz)   ZEB-TTY   ZEB-TTY squelch 0   minimodem\n");
    int status = 0;
    const auto& snrs = zeb::test::CER_SNRS;
    for (std::size_t k = 0; k < std::size(snrs); ++k) {
        const double snr = snrs[k];
        const fs::path f = dir / ("cer" + std::to_string(static_cast<int>(snr)) + "dB.wav");
        if (!write_noisy(f, clean, snr, zeb::test::CER_NOISE_SEED + static_cast<unsigned>(k))) return 1;
        const auto ours = capture({cli, "decode", f.string()});
        const auto ours_sq0 = capture({cli, "decode", "--squelch", "0", f.string()});
        if (!ours || !ours_sq0) status = 1;
        std::optional<std::string> theirs;
        if (mm) theirs = capture({"minimodem", "--rx", "rtty", "-M", "2125", "-S", "2295", "-q", "-f", f.string()});
        std::printf("%6.0f dB       %s           %s         %s\n", snr, percent(ours, text).c_str(),
                    percent(ours_sq0, text).c_str(), mm ? percent(theirs, text).c_str() : "(missing)");
        std::fflush(stdout);
    }
    if (!keep) fs::remove_all(dir);
    return status;
}
