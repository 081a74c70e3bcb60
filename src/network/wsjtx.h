#pragma once
// The UDP messages that WSJT-X sends to loggers, as its NetworkMessage.hpp
// defines them: Qt QDataStream (Qt 5.4 layout, schema 3), big-endian, each
// datagram opening with the magic number, the schema, the type and our id.
#include "log/qso.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zeb::wsjtx {

constexpr std::uint32_t magic = 0xadbccbda;
constexpr std::uint32_t schema = 3;
constexpr std::uint32_t not_set = 0xffffffff; // a quint32 field without a value

enum class Type : std::uint32_t { Heartbeat = 0, Status = 1, QsoLogged = 5, Close = 6, LoggedAdif = 12 };

// What a logger learns of the station's state; compared to send on change.
struct Status {
    std::uint64_t dial_hz = 0;
    std::string dx_call;
    std::string report;    // sent
    bool transmitting = false;
    std::uint32_t df_hz = 0; // the Mark, both as Rx and as Tx offset
    std::string de_call;
    bool operator==(const Status&) const = default;
};

using Datagram = std::vector<std::uint8_t>;

Datagram heartbeat(std::string_view id, std::string_view version, std::string_view revision);
Datagram status(std::string_view id, const Status& s);
Datagram close(std::string_view id);
// Times from the entry's UTC date and time (start and end alike), the Tx
// frequency from its dial, mode "RTTY", the exchanges from stx and srx.
Datagram qso_logged(std::string_view id, const QsoEntry& q, std::string_view my_call);
// The entry as an ADIF file of one record, the export's own text.
Datagram logged_adif(std::string_view id, const QsoEntry& q);

// The day number Qt's QDate stores: the Julian day of a Gregorian date.
std::int64_t julian_day(int year, int month, int day);

} // namespace zeb::wsjtx
