/*
 * Parses a document while watching for repeated keys, then offers one reader for each kind of
 * value. The readers check the JSON type first and write `out` only on success, so a caller's
 * default survives a refusal.
 */
#include "settings/json_reader.h"

#include <cmath>
#include <set>
#include <vector>

namespace zeb::json_read {

std::optional<json> parse(std::string_view text) {
    // A stack, because keys need to be unique only within their own object: {"a":{"a":1}} passes,
    // {"a":1,"a":2} does not.
    std::vector<std::set<std::string>> keys; // one set per open object
    bool duplicate = false;
    json::parser_callback_t cb = [&](int, json::parse_event_t event, json& parsed) {
        switch (event) {
        case json::parse_event_t::object_start: keys.emplace_back(); break;
        case json::parse_event_t::object_end:
            if (!keys.empty()) keys.pop_back();
            break;
        case json::parse_event_t::key:
            if (!keys.empty() && parsed.is_string() &&
                !keys.back().insert(parsed.get_ref<const std::string&>()).second) {
                duplicate = true;
            }
            break;
        default: break;
        }
        // Returning true keeps every element; a duplicate is only flagged here and refused once
        // parsing ends.
        return true;
    };
    json doc = json::parse(text.begin(), text.end(), cb, /*allow_exceptions=*/false);
    if (duplicate || doc.is_discarded()) return std::nullopt;
    return doc;
}

bool boolean(const json& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.get<bool>();
    return true;
}

bool text(const json& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}

// Null is a valid value here and clears `out`, unlike in text(), which refuses it.
bool optional_text(const json& v, std::optional<std::string>& out) {
    if (v.is_null()) {
        out.reset();
        return true;
    }
    if (!v.is_string()) return false;
    out = v.get<std::string>();
    return true;
}

bool f64(const json& v, double& out) {
    // Integers count as numbers too, so 45 is read as 45.0.
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    if (!std::isfinite(d)) return false;
    out = d;
    return true;
}

bool f32(const json& v, float& out) {
    // Accept what rounds to a finite float: below FLT_MAX plus half its spacing.
    constexpr double limit = 340282356779733661637539395458142568448.0; // 2^128 - 2^103
    double d = 0;
    // The comparison is strict because a value exactly at the limit is a tie, which rounds to even
    // and so to infinity.
    if (!f64(v, d) || !(std::fabs(d) < limit)) return false;
    out = static_cast<float>(d);
    return true;
}

} // namespace zeb::json_read
