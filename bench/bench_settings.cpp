// Reading big data files: log.json with many QSOs, settings.json with many
// macros. The reading must grow linearly with the file.
#include "log/qso.h"
#include "settings/settings.h"
#include "support/temp_data.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string big_log(std::int64_t n) {
    std::vector<zeb::QsoEntry> log(static_cast<std::size_t>(n));
    // Call and sent number differ per entry, the rest is constant, so the text grows almost in
    // proportion to n. Entry 0 gets call QQ0AB and number 1.
    for (std::size_t i = 0; i < log.size(); ++i) {
        zeb::QsoEntry& q = log[i];
        q.date = "2026-12-18";
        q.time = "20:15";
        q.call = "QQ" + std::to_string(i) + "AB";
        q.name = "Mario";
        q.qth = "Torino";
        q.freq_khz = 14080.5;
        q.stx = std::to_string(i + 1);
        q.srx = "012";
        q.contest = "CONTEST";
    }
    return zeb::log_to_json(log);
}

// log_from_json on the text of n QSOs.
void BM_LogFromJson(benchmark::State& state) {
    // The text is built before the loop, so only the parsing is timed.
    const std::string text = big_log(state.range(0));
    for (auto _ : state) {
        auto log = zeb::log_from_json(text);
        // The result is tested for a value before its size is read. A wrong count stops the run,
        // so a parser that gives up early cannot pass for a fast one.
        if (!log || log->size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("log not read back");
            // SkipWithError does not leave the loop by itself, so the break is needed.
            break;
        }
        benchmark::DoNotOptimize(log);
    }
    // Supplies the N against which Complexity(oN) fits the times. With linear reading, going from
    // 50,000 to 200,000 entries takes about four times as long.
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_LogFromJson)->Arg(50'000)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// load_log of 200 k QSOs from the data folder, as at start-up.
void BM_LoadLog200k(benchmark::State& state) {
    // load_log takes no path, so the temporary folder must exist before the file is written and
    // last until the loop ends.
    zeb::test::ScopedDataDir data;
    zeb::test::ScopedDataDir::write(data.log_file(), big_log(200'000));
    // Each iteration loads the log afresh, so file access is timed along with parsing.
    for (auto _ : state) {
        auto log = zeb::load_log();
        if (log.size() != 200'000) {
            state.SkipWithError("log not read back");
            break;
        }
        benchmark::DoNotOptimize(log);
    }
}
BENCHMARK(BM_LoadLog200k)->Unit(benchmark::kMillisecond);

// settings_from_json with n macros in the list.
void BM_SettingsManyMacros(benchmark::State& state) {
    zeb::Settings s;
    // Only the macro list is enlarged; the other settings keep their defaults, so the list
    // dominates the text's size.
    s.macros.assign(static_cast<std::size_t>(state.range(0)), zeb::Macro{"CQ", "CQ CQ DE <MYCALL> K"});
    const std::string text = zeb::settings_to_json(s);
    for (auto _ : state) {
        auto read = zeb::settings_from_json(text);
        if (!read) {
            state.SkipWithError("settings not read back");
            break;
        }
        benchmark::DoNotOptimize(read);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SettingsManyMacros)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace
