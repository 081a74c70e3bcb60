#pragma once
// The QSO record and log.json.
#include "store/json_fields.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zeb {

struct QsoEntry {
    std::string date;
    std::string time;
    std::string call;
    std::string name;
    std::string qth;
    std::string rst_sent = "599";
    std::string rst_rcvd = "599";
    double freq_khz = 0.0;
    std::string notes;
    std::string stx;
    std::string srx;
    std::string contest;
    bool operator==(const QsoEntry&) const = default;
};

// The keys of an entry in log.json in the order they are written.
std::vector<json_fields::Key> qso_keys();

std::string log_to_json(const std::vector<QsoEntry>& log);
std::optional<std::vector<QsoEntry>> log_from_json(std::string_view text);

std::vector<QsoEntry> load_log();
// Returns an empty text on success, else the system's error text.
std::string save_log(const std::vector<QsoEntry>& log);

} // namespace zeb
