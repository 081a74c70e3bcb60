#pragma once
// The country file cty.dat (country-files.com's format): entities, their
// prefixes and exact calls, and the country of a call sign.
#include "util/result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zeb {

// One country line of the file.
struct Entity {
    std::string name;
    std::string prefix; // the primary prefix as written, without the "*"
    bool wae = false;   // "*": counts only in WAE and CQ contests, not for DXCC
};

// What a prefix or an exact call says: its entity with the line's values,
// or the overrides written after it.
struct Place {
    std::uint32_t entity = 0; // index into CountryTable::entities()
    std::uint8_t cq_zone = 0;
    std::uint8_t itu_zone = 0;
    char continent[2] = {};
    float lat = 0;      // + North
    float lon_west = 0; // + West, as the file has it
    float utc_offset = 0;
};

// A call's country as shown: valid while its table lives.
struct Country {
    const Entity* entity = nullptr;
    int cq_zone = 0;
    int itu_zone = 0;
    std::string_view continent; // "EU", "NA", ...
    double lat = 0;
    double lon_west = 0;
    double utc_offset = 0;
};

class CountryTable {
public:
    // The whole file; a line that does not fit gives an error naming it.
    static Result<CountryTable> parse(std::string_view text);

    // Exact calls first, then the longest prefix; portable forms: /P, /M,
    // /QRP, /A and a call-area digit keep the call's own country, a prefix
    // before or after the call (EA8/DL1ABC, DL1ABC/EA8) gives that prefix's
    // country, /MM and /AM none. With `wae` off the WAE-only entities are
    // passed over, as DXCC counts.
    std::optional<Country> lookup(std::string_view call, bool wae = true) const;

    const std::vector<Entity>& entities() const { return entities_; }
    std::size_t prefix_count() const { return prefixes_.size(); }
    std::size_t exact_count() const { return exact_.size(); }
    bool empty() const { return entities_.empty(); }

private:
    std::optional<Country> find_exact(const std::string& call, bool wae) const;
    std::optional<Country> find_prefix(std::string_view text, bool wae) const;
    Country country(const Place& p) const;

    std::vector<Entity> entities_;
    std::unordered_map<std::string, Place> prefixes_;
    std::unordered_map<std::string, Place> exact_;
    std::size_t longest_prefix_ = 0;
    friend class CtyParser;
};

// The file's name in the data folder.
inline constexpr const char* CTY_FILE = "cty.dat";

} // namespace zeb
