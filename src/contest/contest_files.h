#pragma once
// The country file and the known calls, read from the data folder at start
// and again whenever either file changes. A reading runs beside the frame:
// the frame only looks at the files' times, at most once a second.
#include "contest/country.h"
#include "contest/scp.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zeb {

struct ContestFilesNews {
    std::string file; // CTY_FILE or SCP_FILE
    std::string text; // what was read, or why it could not be; empty: the file is gone
    bool error = false;
};

class ContestFiles {
public:
    explicit ContestFiles(std::filesystem::path folder);
    ~ContestFiles();
    ContestFiles(const ContestFiles&) = delete;
    ContestFiles& operator=(const ContestFiles&) = delete;

    // Starts a reading when a file changed since the last look (at most once
    // a second), takes a finished one. Returns what the operator should be
    // told: one line per file read or refused, nothing when nothing changed.
    std::vector<ContestFilesNews> poll(std::chrono::steady_clock::time_point now);
    // Waits for a reading in progress (tests, start-up).
    std::vector<ContestFilesNews> finish();

    // Null while there is no (readable) file. A malformed cty.dat leaves the previous table.
    const CountryTable* countries() const { return countries_.get(); }
    const ScpList* known_calls() const { return scp_.get(); }
    const std::filesystem::path& folder() const { return folder_; }
    // Counts the changes of either table.
    std::uint64_t revision() const { return revision_; }

private:
    struct Stamp {
        bool exists = false;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type time{};
        bool operator==(const Stamp&) const = default;
    };
    struct Reading {
        std::optional<Result<CountryTable>> cty; // set when cty.dat was there to read
        bool cty_gone = false;
        std::optional<ScpList> scp;
        bool scp_gone = false;
        std::string scp_error;
    };
    static Stamp stamp_of(const std::filesystem::path& file);
    static Reading read(std::filesystem::path folder, bool cty, bool scp);
    std::vector<ContestFilesNews> take(Reading r);

    std::filesystem::path folder_;
    std::unique_ptr<const CountryTable> countries_;
    std::unique_ptr<const ScpList> scp_;
    Stamp cty_stamp_, scp_stamp_;
    std::optional<std::chrono::steady_clock::time_point> last_look_;
    std::future<Reading> reading_;
    std::uint64_t revision_ = 0;
};

} // namespace zeb
