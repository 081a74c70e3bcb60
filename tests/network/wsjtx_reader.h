#pragma once
// A reader of WSJT-X datagrams written for the tests from the message table
// alone, as a logger would read them: any field past the end is a failure.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeb::test {

class WsjtxReader {
public:
    explicit WsjtxReader(std::vector<std::uint8_t> d) : d_(std::move(d)) {}

    std::uint64_t be(int bytes) {
        if (pos_ + bytes > d_.size()) throw std::runtime_error("datagram too short");
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v = (v << 8) | d_[pos_++];
        return v;
    }
    std::uint8_t u8() { return static_cast<std::uint8_t>(be(1)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(be(4)); }
    std::uint64_t u64() { return be(8); }
    bool boolean() {
        const std::uint8_t b = u8();
        if (b > 1) throw std::runtime_error("bool neither 0 nor 1");
        return b == 1;
    }
    // QByteArray; a null one (length 0xffffffff) reads as nothing.
    std::optional<std::string> utf8() {
        const std::uint32_t n = u32();
        if (n == 0xffffffff) return std::nullopt;
        if (pos_ + n > d_.size()) throw std::runtime_error("string past the end");
        std::string s(d_.begin() + static_cast<std::ptrdiff_t>(pos_), d_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        return s;
    }
    std::string text() { return utf8().value_or("<null>"); }
    struct DateTime {
        std::int64_t julian_day;
        std::uint32_t ms;
        std::uint8_t time_spec; // Qt::TimeSpec
    };
    DateTime date_time() {
        const auto day = static_cast<std::int64_t>(u64());
        const std::uint32_t ms = u32();
        return {day, ms, u8()};
    }
    bool at_end() const { return pos_ == d_.size(); }

    // The header: magic, schema, type; returns the type and reads the id.
    std::uint32_t header(std::string& id) {
        if (u32() != 0xadbccbda) throw std::runtime_error("bad magic");
        if (u32() != 3) throw std::runtime_error("schema not 3");
        const std::uint32_t type = u32();
        id = text();
        return type;
    }

private:
    std::vector<std::uint8_t> d_;
    std::size_t pos_ = 0;
};

} // namespace zeb::test
