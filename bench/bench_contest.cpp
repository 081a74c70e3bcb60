// Contest knowledge at contest size: the country of 10 000 calls in a file of
// 400 entities and 20 000 prefixes and exact calls, super check partial over
// 50 000 calls while a call is typed, and reading both files as at start-up.
#include "contest/country.h"
#include "contest/scp.h"
#include "platform/ports/files.h"
#include "support/temp_data.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char* digits = "0123456789";

struct Gen {
    std::mt19937 rng{20260104};
    char pick(const char* set, int n) { return set[std::uniform_int_distribution<int>(0, n - 1)(rng)]; }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    std::string call() {
        std::string c;
        c += pick(letters, 26);
        if (between(0, 1)) c += pick(letters, 26);
        c += pick(digits, 10);
        for (int i = between(1, 3); i > 0; --i) c += pick(letters, 26);
        return c;
    }
    std::string prefix() {
        std::string p;
        p += pick(letters, 26);
        for (int i = between(1, 3); i > 0; --i) p += between(0, 2) ? pick(letters, 26) : pick(digits, 10);
        return p;
    }
};

// 400 entities, 50 entries each: 3 prefixes to 1 exact call, some with overrides.
std::string big_cty() {
    Gen g;
    std::string out;
    for (int e = 0; e < 400; ++e) {
        out += "Entity " + std::to_string(e) + ":  " + std::to_string(e % 40 + 1) + ":  " +
               std::to_string(e % 90 + 1) + ":  EU:   45.00:   -10.00:    -1.0:  " + (e % 50 ? "" : "*") + "E" +
               std::to_string(e) + ":\n    ";
        for (int i = 0; i < 50; ++i) {
            // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "(" + text.
            if (i % 4 == 3) {
                out += '=';
                out += g.call();
            } else {
                out += g.prefix();
            }
            if (i % 10 == 0) {
                out += '(';
                out += std::to_string((e + i) % 40 + 1);
                out += ')';
            }
            out += i == 49 ? ";\n" : i % 10 == 9 ? ",\n    " : ",";
        }
    }
    return out;
}

std::string big_scp() {
    Gen g;
    std::string out = "# made up for the benchmark\n";
    for (int i = 0; i < 50'000; ++i) out += g.call() + "\n";
    return out;
}

void BM_CountryLookup10k(benchmark::State& state) {
    const auto table = zeb::CountryTable::parse(big_cty());
    if (!table) {
        state.SkipWithError(table.error().c_str());
        return;
    }
    Gen g;
    std::vector<std::string> calls;
    for (int i = 0; i < 10'000; ++i) {
        std::string c = g.call();
        if (i % 10 == 1) c += "/P";
        if (i % 10 == 2) c = g.prefix() + "/" + c;
        calls.push_back(std::move(c));
    }
    std::size_t found = 0;
    for (auto _ : state) {
        for (const std::string& c : calls) found += table.value().lookup(c).has_value();
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 10'000);
}
BENCHMARK(BM_CountryLookup10k)->Unit(benchmark::kMillisecond);

// Each of 50 calls typed one character after the other, from the second on.
void BM_ScpTyping(benchmark::State& state) {
    const zeb::ScpList scp = zeb::ScpList::parse(big_scp());
    Gen g;
    std::vector<std::string> typed;
    for (int i = 0; i < 50; ++i) {
        const std::string c = g.call();
        for (std::size_t n = zeb::SCP_MIN_TYPED; n <= c.size(); ++n) typed.push_back(c.substr(0, n));
    }
    std::size_t shown = 0;
    for (auto _ : state) {
        for (const std::string& t : typed) shown += scp.matches(t, 12).size();
    }
    benchmark::DoNotOptimize(shown);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * typed.size()));
}
BENCHMARK(BM_ScpTyping)->Unit(benchmark::kMillisecond);

// Both files read from a folder and parsed, as the program does at start-up.
void BM_LoadContestFiles(benchmark::State& state) {
    zeb::test::TempDir dir;
    std::ofstream(dir.path / zeb::CTY_FILE, std::ios::binary) << big_cty();
    std::ofstream(dir.path / zeb::SCP_FILE, std::ios::binary) << big_scp();
    for (auto _ : state) {
        const zeb::FileRead cty = zeb::read_file(dir.path / zeb::CTY_FILE);
        const zeb::FileRead scp = zeb::read_file(dir.path / zeb::SCP_FILE);
        auto table = zeb::CountryTable::parse(cty.text.value_or(""));
        auto list = zeb::ScpList::parse(scp.text.value_or(""));
        if (!table || list.size() < 40'000) {
            state.SkipWithError("files not read back");
            break;
        }
        benchmark::DoNotOptimize(table);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_LoadContestFiles)->Unit(benchmark::kMillisecond);

} // namespace
