// log.json reader: any input is either rejected or read into a log that is
// written so that it reads back equal; the exports and the text rules run on
// whatever the reader accepted.
#include "log/export.h"
#include "log/calls.h"
#include "log/qso.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto log = zeb::log_from_json(text);
    if (!log) return 0;
    const std::string once = zeb::log_to_json(*log);
    const auto again = zeb::log_from_json(once);
    if (!again || *again != *log || zeb::log_to_json(*again) != once) std::abort();

    const std::string adi = zeb::adif(*log);
    const std::string cbr = zeb::cabrillo(*log, log->empty() ? "" : log->front().contest, "N0CALL");
    if (adi.size() < 75 || cbr.empty()) std::abort();
    for (const zeb::QsoEntry& q : *log) {
        (void)zeb::is_callsign(q.call);
        (void)zeb::as_serial(q.srx);
        (void)zeb::band_name(q.freq_khz);
    }
    return 0;
}
