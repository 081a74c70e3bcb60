/*
 * Appends JSON text to one string while a stack of counters, one per open container, decides where
 * commas and line breaks go. Values, keys and opening brackets first pass through before_value,
 * which writes the separator, and a key sets a flag so that its value follows directly. Closing
 * pops the stack, so the caller must match each end to a begin and give each key one value.
 */
#include "store/json_writer.h"

#include "util/strings.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace zeb {

namespace {

// Lays out the shortest scientific form that std::to_chars gives
// ("d.ddde±XX") as plain decimal for moderate magnitudes, else as an exponent
// without "+" and leading zeros.
template <class F> std::string shortest(F v) {
    if (!std::isfinite(v)) return "null";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
    std::string out;
    if (sci.front() == '-') {
        out += '-';
        sci.remove_prefix(1);
    }
    const std::size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e)) {
        if (c != '.') digits += c;
    }
    int exp10 = 0;
    std::string_view ex = sci.substr(e + 1);
    // std::from_chars takes a minus sign but no plus, so with the plus left in, exp10 would stay
    // 0.
    if (!ex.empty() && ex.front() == '+') ex.remove_prefix(1);
    std::from_chars(ex.data(), ex.data() + ex.size(), exp10);

    const int n = static_cast<int>(digits.size());
    // 14080.0 arrives as "1.408e+04": digits "1408", exp10 4, point 5, so one zero is added and
    // then ".0".
    const int point = exp10 + 1; // digits before the decimal point
    if (point > 0 && point <= 16) {
        if (n <= point) {
            out += digits;
            out.append(static_cast<std::size_t>(point - n), '0');
            out += ".0";
        } else {
            out += digits.substr(0, static_cast<std::size_t>(point));
            out += '.';
            out += digits.substr(static_cast<std::size_t>(point));
        }
    } else if (point <= 0 && point > -5) {
        // 0.00025 has digits "25" and point -3, hence three zeros after "0.". The smallest
        // magnitude written this way is 1e-5; 1e-6 gets an exponent.
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else {
        out += digits.front();
        if (n > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += std::to_string(exp10);
    }
    return out;
}

} // namespace

std::string json_number(double v) { return shortest(v); }
// Kept apart from the double form because the shortest digits depend on the type: 0.1f gives
// "0.1", but widened to double it would need many more digits.
std::string json_number(float v) { return shortest(v); }

std::string json_string(std::string_view raw) {
    static constexpr char hex[] = "0123456789abcdef";
    const std::string s = utf8_sanitize(raw);
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (char ch : s) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the test for control
        // characters below.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

void JsonWriter::before_value() {
    // The comma and indent were already written before the key, and the key counted as the member.
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (counts_.empty()) return;
    if (counts_.back()++ > 0) out_ += ',';
    if (indented_) {
        out_ += '\n';
        out_.append(2 * counts_.size(), ' ');
    }
}

void JsonWriter::close(char c) {
    // Read before the pop, while the indent below uses the depth after it. An empty container
    // stays "{}" or "[]" on one line.
    const std::size_t n = counts_.back();
    counts_.pop_back();
    if (indented_ && n > 0) {
        out_ += '\n';
        out_.append(2 * counts_.size(), ' ');
    }
    out_ += c;
}

void JsonWriter::begin_object() {
    before_value();
    out_ += '{';
    // Pushed after before_value, so that the container counts as a member of its parent and not of
    // itself.
    counts_.push_back(0);
}

void JsonWriter::end_object() { close('}'); }

void JsonWriter::begin_array() {
    before_value();
    out_ += '[';
    counts_.push_back(0);
}

void JsonWriter::end_array() { close(']'); }

void JsonWriter::key(std::string_view k) {
    before_value();
    out_ += json_string(k);
    out_ += indented_ ? ": " : ":";
    after_key_ = true;
}

void JsonWriter::value(std::string_view s) {
    before_value();
    out_ += json_string(s);
}

void JsonWriter::value(bool b) {
    before_value();
    out_ += b ? "true" : "false";
}

void JsonWriter::value(std::uint64_t n) {
    before_value();
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out_.append(buf, r.ptr);
}

void JsonWriter::value(double v) {
    before_value();
    out_ += json_number(v);
}

void JsonWriter::value(float v) {
    before_value();
    out_ += json_number(v);
}

void JsonWriter::null() {
    before_value();
    out_ += "null";
}

} // namespace zeb
