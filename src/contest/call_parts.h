#pragma once
// Where a call sign is: the part of it whose prefix names the country, and
// the ITU blocks the exchanges need (North America's two, Italy's).
#include <string>
#include <string_view>

namespace zeb {

// Upper case, only letters, digits and "/" kept, no "/" at either end.
std::string plain_call(std::string_view call);

struct CallParts {
    std::string_view location; // the part whose prefix gives the country
    bool own_country = false;  // the location is the call itself (no other prefix around it)
    bool maritime = false;     // /MM or /AM: in no country
};
// `call` in normal form; the parts view into it.
CallParts split_call(std::string_view call);

enum class CallRegion { Unknown, UsCanada, Italy, Other };
// By the ITU allocation of the location's prefix: K, N, W, AA-AL (USA);
// VA-VG, VO, VX, VY, CF-CK, CY, CZ, XJ-XO (Canada); I (Italy).
CallRegion call_region(std::string_view call);
bool is_us_call(std::string_view call);

} // namespace zeb
