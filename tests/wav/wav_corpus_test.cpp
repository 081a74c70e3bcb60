// The fuzzer's seed files and every input the fuzzer ever broke the reader
// with (kept in tests/wav/regressions/) go through parse_wav here, so the
// sanitizer run checks them on every build.
#include "wav/wav.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace zeb {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> load(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<fs::path> files_in(const fs::path& dir) {
    std::vector<fs::path> out;
    if (fs::is_directory(dir)) {
        for (const auto& e : fs::directory_iterator(dir)) {
            if (e.is_regular_file() && e.path().filename().string()[0] != '.')
                out.push_back(e.path());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool known_error(std::string_view e) {
    for (std::string_view k : {"non è un file WAV", "formato mancante", "dati audio mancanti"}) {
        if (e == k) return true;
    }
    return e.starts_with("formato WAV non gestito (");
}

TEST(WavCorpus, SeedsReadAndFindingsAreRefusedCleanly) {
    const auto seeds = files_in(fs::path(ZEB_SOURCE_DIR) / "tests/fuzz/corpus/fuzz_read_wav");
    ASSERT_FALSE(seeds.empty());
    for (const auto& p : seeds) {
        const auto r = parse_wav(load(p));
        ASSERT_TRUE(r.ok()) << p << ": " << r.error();
        EXPECT_FALSE(r.value().empty()) << p;
    }
    for (const auto& p : files_in(fs::path(ZEB_SOURCE_DIR) / "tests/wav/regressions")) {
        const auto bytes = load(p);
        const auto r = parse_wav(bytes);
        if (r.ok()) {
            // Never more than 8-bit audio at the lowest accepted rate gives:
            // one byte -> 11025/1000 samples.
            EXPECT_LE(r.value().size(), bytes.size() * 12) << p;
        } else {
            EXPECT_TRUE(known_error(r.error())) << p << ": " << r.error();
        }
    }
}

} // namespace
} // namespace zeb
