#pragma once
// Strict reading of the program's JSON files on top of nlohmann::json: a key
// that occurs twice anywhere, or text after the value, rejects the document,
// and each member is read only from the JSON type its record declares.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace zeb::json_read {

using nlohmann::json;

std::optional<json> parse(std::string_view text);

bool boolean(const json& v, bool& out);
bool text(const json& v, std::string& out);
bool optional_text(const json& v, std::optional<std::string>& out);
bool f64(const json& v, double& out); // any JSON number that is a finite double
bool f32(const json& v, float& out);  // ... within the range of a float

// A JSON integer (not a number with a fraction or exponent) that fits U.
template <class U> bool unsigned_int(const json& v, U& out) {
    if (!v.is_number_unsigned()) return false;
    const auto n = v.get<std::uint64_t>();
    if (n > std::numeric_limits<U>::max()) return false;
    out = static_cast<U>(n);
    return true;
}

// Reads `key` of `obj` with `read` when present; a missing key keeps `out`.
template <class T, class F> bool member(const json& obj, const char* key, T& out, F read) {
    const auto it = obj.find(key);
    return it == obj.end() || read(*it, out);
}

} // namespace zeb::json_read
