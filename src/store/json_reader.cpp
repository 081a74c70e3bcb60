#include "store/json_reader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <set>
#include <system_error>
#include <utility>

namespace zeb::json_read {

double Value::as_double() const {
    if (const auto* u = std::get_if<std::uint64_t>(&v_)) return static_cast<double>(*u);
    if (const auto* i = std::get_if<std::int64_t>(&v_)) return static_cast<double>(*i);
    return std::get<double>(v_);
}

const Value* Value::find(std::string_view key) const {
    const auto* o = std::get_if<Object>(&v_);
    if (o == nullptr) return nullptr;
    for (const Member& m : *o) {
        if (m.key == key) return &m.value;
    }
    return nullptr;
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether a number that from_chars found out of range is too big (rather than
// too small, which reads as zero, as the C library reads it): the sign of its
// decimal exponent once the digits are normalised to 0.d...
bool too_big(const char* p, const char* end) {
    if (*p == '-') ++p;
    std::int64_t e10 = 0;
    bool seen = false; // a non-zero digit
    for (; p != end && is_digit(*p); ++p) {
        seen = seen || *p != '0';
        if (seen) ++e10;
    }
    if (p != end && *p == '.') {
        for (++p; p != end && is_digit(*p); ++p) {
            if (seen) continue;
            if (*p != '0') {
                seen = true;
            } else {
                --e10;
            }
        }
    }
    if (!seen) return false; // zero, whatever its exponent
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool neg = *p == '-';
        if (*p == '-' || *p == '+') ++p;
        std::int64_t e = 0;
        for (; p != end && is_digit(*p); ++p) e = std::min<std::int64_t>(e * 10 + (*p - '0'), 1'000'000'000);
        e10 += neg ? -e : e;
    }
    return e10 > 0;
}

void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Bytes that stand for themselves inside a string: printable ASCII but the
// quote and the backslash.
constexpr std::array<bool, 256> plain_bytes = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x80; ++c) t[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return t;
}();

constexpr std::array<bool, 256> space_bytes = [] {
    std::array<bool, 256> t{};
    for (const char c : {' ', '\n', '\r', '\t'}) t[static_cast<unsigned char>(c)] = true;
    return t;
}();

// The keys of one open object, as views: of the text itself, or of a copy
// kept here for a key that had escapes. Small objects (every record of ours)
// compare in place; a big one also keeps a sorted set, so no object costs
// more than n log n. The storage stays with its depth for the next object.
class KeySet {
public:
    KeySet() = default;
    KeySet(const KeySet&) = delete; // the views would still see the original's copies
    KeySet& operator=(const KeySet&) = delete;

    void clear() {
        count_ = 0;
        seen_ = 0;
        big_.clear();
        decoded_.clear();
    }
    // `in_text`: `k` views the parsed text, which outlives the parse.
    bool insert(std::string_view k, bool in_text) {
        if (!in_text) k = decoded_.emplace_back(k);
        if (count_ < SMALL) {
            // A cheap signature of each key: only a key whose bit is taken
            // already is compared with the others.
            const std::uint64_t bit = std::uint64_t{1} << (signature(k) & 63);
            if ((seen_ & bit) != 0) {
                for (std::size_t i = 0; i < count_; ++i) {
                    if (small_[i] == k) return false;
                }
            }
            seen_ |= bit;
            small_[count_++] = k;
            return true;
        }
        if (count_ == SMALL) big_.insert(small_.begin(), small_.end());
        ++count_;
        return big_.insert(k).second;
    }

private:
    static constexpr std::size_t SMALL = 16;
    static unsigned signature(std::string_view k) {
        if (k.empty()) return 0;
        return static_cast<unsigned>(k.size() * 7 + static_cast<unsigned char>(k.front()) * 3 +
                                     static_cast<unsigned char>(k.back()));
    }
    std::array<std::string_view, SMALL> small_{};
    std::size_t count_ = 0;
    std::uint64_t seen_ = 0;
    std::set<std::string_view> big_;
    std::deque<std::string> decoded_; // stable while growing
};

// One pass over the text without recursion: the open arrays and objects are
// a stack of frames, one per depth.
class Parser {
public:
    Parser(std::string_view text, Events& events)
        : p_(text.data()), end_(text.data() + text.size()), ev_(events) {}
    bool run();

private:
    struct Frame {
        bool object = false;
        KeySet keys;
    };
    const char* p_;
    const char* end_;
    Events& ev_;
    std::deque<Frame> frames_; // never moved: their key sets hold views of their own copies
    std::size_t depth_ = 0;
    std::string scratch_; // a string with escapes, decoded

    void skip_space() {
        const char* p = p_;
        while (p != end_ && space_bytes[static_cast<unsigned char>(*p)]) ++p;
        p_ = p;
    }
    bool at(char c) const { return p_ != end_ && *p_ == c; }
    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) {
            return false;
        }
        p_ += word.size();
        return true;
    }

    bool open(bool object);
    bool member_key();
    bool scalar();
    bool number();
    bool string(std::string_view& out);
    bool escape(std::string& out);
    bool hex4(std::uint32_t& out);
    bool utf8_sequence(std::string& out);
};

bool Parser::run() {
    if (literal("\xEF\xBB\xBF")) {
        // A byte-order mark, as editors on Windows write it: the text is UTF-8 anyway.
    }
    for (;;) {
        // A value starts here.
        skip_space();
        if (at('{') || at('[')) {
            const bool object = *p_++ == '{';
            if (!open(object)) return false;
            skip_space();
            if (!at(object ? '}' : ']')) {
                if (object && !member_key()) return false;
                continue; // the first element follows
            }
            ++p_;
            --depth_;
            if (!(object ? ev_.end_object() : ev_.end_array())) return false;
        } else if (!scalar()) {
            return false;
        }
        // A value ended: close every container that ends after it.
        for (;;) {
            skip_space();
            if (depth_ == 0) return p_ == end_;
            const bool object = frames_[depth_ - 1].object;
            if (at(',')) {
                ++p_;
                if (object && !member_key()) return false;
                break; // the next element follows
            }
            if (!at(object ? '}' : ']')) return false;
            ++p_;
            --depth_;
            if (!(object ? ev_.end_object() : ev_.end_array())) return false;
        }
    }
}

bool Parser::open(bool object) {
    if (depth_ == MAX_DEPTH) return false;
    if (depth_ == frames_.size()) frames_.emplace_back();
    Frame& f = frames_[depth_++];
    f.object = object;
    if (object) f.keys.clear();
    return object ? ev_.begin_object() : ev_.begin_array();
}

bool Parser::member_key() {
    skip_space();
    std::string_view k;
    if (!at('"') || !string(k)) return false;
    const bool in_text = k.data() != scratch_.data();
    if (!frames_[depth_ - 1].keys.insert(k, in_text)) return false; // a key twice
    if (!ev_.key(k)) return false;
    skip_space();
    if (!at(':')) return false;
    ++p_;
    return true;
}

bool Parser::scalar() {
    if (p_ == end_) return false;
    switch (*p_) {
    case '"': {
        std::string_view s;
        return string(s) && ev_.string(s);
    }
    case 't': return literal("true") && ev_.boolean(true);
    case 'f': return literal("false") && ev_.boolean(false);
    case 'n': return literal("null") && ev_.null();
    default: return number();
    }
}

bool Parser::number() {
    const char* start = p_;
    const bool negative = at('-');
    if (negative) ++p_;
    if (p_ == end_ || !is_digit(*p_)) return false;
    if (*p_ == '0') {
        ++p_; // no leading zeros: "01" ends after the 0 and fails later
    } else {
        while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    bool integer = true;
    if (at('.')) {
        ++p_;
        integer = false;
        if (p_ == end_ || !is_digit(*p_)) return false;
        while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    if (at('e') || at('E')) {
        ++p_;
        integer = false;
        if (at('+') || at('-')) ++p_;
        if (p_ == end_ || !is_digit(*p_)) return false;
        while (p_ != end_ && is_digit(*p_)) ++p_;
    }
    if (integer) {
        // Integers that do not fit 64 bits are read as floating values.
        if (negative) {
            std::int64_t i = 0;
            if (std::from_chars(start, p_, i).ec == std::errc{}) return ev_.signed_int(i);
        } else {
            std::uint64_t u = 0;
            if (std::from_chars(start, p_, u).ec == std::errc{}) return ev_.unsigned_int(u);
        }
    }
    double d = 0;
    const auto r = std::from_chars(start, p_, d);
    if (r.ec == std::errc::result_out_of_range) {
        if (too_big(start, p_)) return false; // no infinities in our files
        d = negative ? -0.0 : 0.0;
    } else if (r.ec != std::errc{} || r.ptr != p_) {
        return false;
    }
    return ev_.floating(d);
}

// A string without escapes is handed on as a view of the text itself.
bool Parser::string(std::string_view& out) {
    ++p_; // the opening quote
    const char* p = p_;
    while (p != end_ && plain_bytes[static_cast<unsigned char>(*p)]) ++p;
    if (p != end_ && *p == '"') {
        out = std::string_view(p_, static_cast<std::size_t>(p - p_));
        p_ = p + 1;
        return true;
    }
    scratch_.assign(p_, p);
    p_ = p;
    for (;;) {
        if (p_ == end_) return false;
        const auto c = static_cast<unsigned char>(*p_);
        if (c == '"') {
            ++p_;
            out = scratch_;
            return true;
        }
        if (c < 0x20) return false; // control characters must be escaped
        if (!(c == '\\' ? escape(scratch_) : utf8_sequence(scratch_))) return false;
        p = p_;
        while (p != end_ && plain_bytes[static_cast<unsigned char>(*p)]) ++p;
        scratch_.append(p_, p);
        p_ = p;
    }
}

bool Parser::hex4(std::uint32_t& out) {
    if (end_ - p_ < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i, ++p_) {
        const char c = *p_;
        std::uint32_t d = 0;
        if (c >= '0' && c <= '9') {
            d = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            d = static_cast<std::uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            d = static_cast<std::uint32_t>(c - 'A' + 10);
        } else {
            return false;
        }
        out = out * 16 + d;
    }
    return true;
}

bool Parser::escape(std::string& out) {
    ++p_; // the backslash
    if (p_ == end_) return false;
    const char c = *p_++;
    switch (c) {
    case '"': out += '"'; return true;
    case '\\': out += '\\'; return true;
    case '/': out += '/'; return true;
    case 'b': out += '\b'; return true;
    case 'f': out += '\f'; return true;
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case 'u': break;
    default: return false;
    }
    std::uint32_t cp = 0;
    if (!hex4(cp)) return false;
    if (cp >= 0xDC00 && cp <= 0xDFFF) return false; // a low surrogate alone
    if (cp >= 0xD800 && cp <= 0xDBFF) {
        std::uint32_t low = 0;
        if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
    }
    append_utf8(out, cp);
    return true;
}

// One multi-byte UTF-8 character: shortest form, no surrogates, at most U+10FFFF.
bool Parser::utf8_sequence(std::string& out) {
    const auto b0 = static_cast<unsigned char>(*p_);
    int more = 0;
    unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        more = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        more = 2;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        more = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return false;
    }
    if (end_ - p_ <= more) return false;
    for (int i = 1; i <= more; ++i) {
        const auto b = static_cast<unsigned char>(p_[i]);
        if (i == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return false;
    }
    out.append(p_, static_cast<std::size_t>(more + 1));
    p_ += more + 1;
    return true;
}

} // namespace

bool parse(std::string_view text, Events& events) { return Parser(text, events).run(); }

namespace {

// Builds the tree: each container waits on a stack until it closes.
class TreeBuilder final : public Events {
public:
    std::optional<Value> root;

    bool null() override { return put(Value()); }
    bool boolean(bool b) override { return put(Value(b)); }
    bool signed_int(std::int64_t i) override { return put(Value(i)); }
    bool unsigned_int(std::uint64_t u) override { return put(Value(u)); }
    bool floating(double d) override { return put(Value(d)); }
    bool string(std::string_view s) override { return put(Value(std::string(s))); }
    bool begin_object() override { return open(true); }
    bool begin_array() override { return open(false); }
    bool key(std::string_view k) override {
        open_.back().key.assign(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

private:
    struct Open {
        bool object;
        Value::Array items;
        Value::Object members;
        std::string key;
    };
    std::vector<Open> open_;

    bool put(Value&& v) {
        if (open_.empty()) {
            root = std::move(v);
        } else if (Open& o = open_.back(); o.object) {
            o.members.push_back(Member{std::move(o.key), std::move(v)});
        } else {
            o.items.push_back(std::move(v));
        }
        return true;
    }
    bool open(bool object) {
        open_.push_back(Open{object, {}, {}, {}});
        return true;
    }
    bool close() {
        Open o = std::move(open_.back());
        open_.pop_back();
        return put(o.object ? Value(std::move(o.members)) : Value(std::move(o.items)));
    }
};

} // namespace

std::optional<Value> parse(std::string_view text) {
    TreeBuilder tree;
    if (!parse(text, tree)) return std::nullopt;
    return std::move(tree.root);
}

bool boolean(const Value& v, bool& out) {
    if (!v.is_boolean()) return false;
    out = v.as_bool();
    return true;
}

bool text(const Value& v, std::string& out) {
    if (!v.is_string()) return false;
    out = v.as_string();
    return true;
}

bool optional_text(const Value& v, std::optional<std::string>& out) {
    if (v.is_null()) {
        out.reset();
        return true;
    }
    if (!v.is_string()) return false;
    out = v.as_string();
    return true;
}

bool f64(const Value& v, double& out) {
    if (!v.is_number()) return false;
    const double d = v.as_double();
    if (!std::isfinite(d)) return false;
    out = d;
    return true;
}

bool f32(const Value& v, float& out) {
    // Accept what rounds to a finite float: below FLT_MAX plus half its spacing.
    constexpr double limit = 340282356779733661637539395458142568448.0; // 2^128 - 2^103
    double d = 0;
    if (!f64(v, d) || !(std::fabs(d) < limit)) return false;
    out = static_cast<float>(d);
    return true;
}

} // namespace zeb::json_read
