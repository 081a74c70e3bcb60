// QDataStream's big-endian layout, field by field.
#include "network/wsjtx.h"

#include "log/export.h"

#include <charconv>
#include <cmath>

namespace zeb::wsjtx {
namespace {

class Out {
public:
    Out(Type type, std::string_view id) {
        u32(magic);
        u32(schema);
        u32(static_cast<std::uint32_t>(type));
        utf8(id);
    }
    Out& u8(std::uint8_t v) {
        d_.push_back(v);
        return *this;
    }
    Out& u32(std::uint32_t v) { return big_endian(v, 4); }
    Out& u64(std::uint64_t v) { return big_endian(v, 8); }
    Out& boolean(bool v) { return u8(v ? 1 : 0); }
    // A QByteArray: its length, then its bytes (an empty one has length 0).
    Out& utf8(std::string_view s) {
        u32(static_cast<std::uint32_t>(s.size()));
        d_.insert(d_.end(), s.begin(), s.end());
        return *this;
    }
    // QDateTime: Julian day (qint64), milliseconds since midnight, 1 = UTC.
    Out& utc(std::int64_t day, std::uint32_t ms) {
        u64(static_cast<std::uint64_t>(day));
        u32(ms);
        return u8(1);
    }
    Datagram take() { return std::move(d_); }

private:
    Out& big_endian(std::uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) d_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    Datagram d_;
};

bool number(std::string_view s, int& out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// "%Y-%m-%d" and "%H:%M" as Qt stores them; an entry that holds something
// else gives Qt's invalid date (day 0) and null time.
std::pair<std::int64_t, std::uint32_t> qt_date_time(const std::string& date, const std::string& time) {
    std::int64_t day = 0;
    std::uint32_t ms = not_set;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    if (date.size() == 10 && date[4] == '-' && date[7] == '-' && number(std::string_view(date).substr(0, 4), y) &&
        number(std::string_view(date).substr(5, 2), mo) && number(std::string_view(date).substr(8, 2), d) &&
        mo >= 1 && mo <= 12 && d >= 1 && d <= 31)
        day = julian_day(y, mo, d);
    if (time.size() == 5 && time[2] == ':' && number(std::string_view(time).substr(0, 2), h) &&
        number(std::string_view(time).substr(3, 2), mi) && h >= 0 && h < 24 && mi >= 0 && mi < 60)
        ms = static_cast<std::uint32_t>((h * 60 + mi) * 60 * 1000);
    return {day, ms};
}

std::uint64_t hz_of(double khz) {
    const double hz = std::round(khz * 1000.0);
    if (!(hz > 0.0)) return 0;
    if (hz >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(hz);
}

} // namespace

std::int64_t julian_day(int year, int month, int day) {
    const std::int64_t a = (14 - month) / 12;
    const std::int64_t y = std::int64_t{year} + 4800 - a;
    const std::int64_t m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

Datagram heartbeat(std::string_view id, std::string_view version, std::string_view revision) {
    return Out(Type::Heartbeat, id).u32(schema).utf8(version).utf8(revision).take();
}

Datagram status(std::string_view id, const Status& s) {
    Out o(Type::Status, id);
    o.u64(s.dial_hz).utf8("RTTY").utf8(s.dx_call).utf8(s.report).utf8("RTTY");
    o.boolean(false).boolean(s.transmitting).boolean(false); // Tx enabled, transmitting, decoding
    o.u32(s.df_hz).u32(s.df_hz).utf8(s.de_call).utf8("").utf8(""); // Rx DF, Tx DF, DE call, DE grid, DX grid
    o.boolean(false).utf8("").boolean(false).u8(0);                 // watchdog, sub-mode, fast, special
    o.u32(not_set).u32(not_set).utf8("");                            // tolerance, T/R period, configuration
    return o.take();
}

Datagram close(std::string_view id) { return Out(Type::Close, id).take(); }

Datagram qso_logged(std::string_view id, const QsoEntry& q, std::string_view my_call) {
    const auto [day, ms] = qt_date_time(q.date, q.time);
    Out o(Type::QsoLogged, id);
    o.utc(day, ms).utf8(q.call).utf8("").u64(hz_of(q.freq_khz)).utf8("RTTY");
    o.utf8(q.rst_sent).utf8(q.rst_rcvd).utf8("").utf8(q.notes).utf8(q.name); // power, comments, name
    o.utc(day, ms).utf8(my_call).utf8(my_call).utf8("");                   // on, operator, my call, my grid
    o.utf8(q.stx).utf8(q.srx);
    return o.take();
}

Datagram logged_adif(std::string_view id, const QsoEntry& q) {
    return Out(Type::LoggedAdif, id).utf8(adif({q})).take();
}

} // namespace zeb::wsjtx
