#pragma once
// Strict reading of the program's JSON files: a key that occurs twice in an
// object, or text after the value, rejects the document, and each member is
// read only from the JSON type its record declares. Hand-written, one linear
// pass: settings.json is read into a small tree, log.json straight from the
// parser's events into the list.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zeb::json_read {

struct Member;

// One JSON value. Integers keep the kind the text gave them: a non-negative
// integer that fits 64 bits is Unsigned, a negative one that fits is Signed,
// anything else (fraction, exponent, too many digits) is Float.
class Value {
public:
    using Array = std::vector<Value>;
    using Object = std::vector<Member>; // in the order of the text, no key twice

    // All defined below, once Member is complete: the variant needs it.
    Value(); // null
    explicit Value(bool b);
    explicit Value(std::int64_t i);
    explicit Value(std::uint64_t u);
    explicit Value(double d);
    explicit Value(std::string s);
    explicit Value(Array a);
    explicit Value(Object o);
    ~Value();
    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    bool is_null() const { return v_.index() == 0; }
    bool is_boolean() const { return std::holds_alternative<bool>(v_); }
    bool is_number_unsigned() const { return std::holds_alternative<std::uint64_t>(v_); }
    bool is_number() const {
        return std::holds_alternative<std::int64_t>(v_) || is_number_unsigned() ||
               std::holds_alternative<double>(v_);
    }
    bool is_string() const { return std::holds_alternative<std::string>(v_); }
    bool is_array() const { return std::holds_alternative<Array>(v_); }
    bool is_object() const { return std::holds_alternative<Object>(v_); }

    // Each reads only its own kind; as_double reads any number.
    bool as_bool() const { return std::get<bool>(v_); }
    std::uint64_t as_unsigned() const { return std::get<std::uint64_t>(v_); }
    std::int64_t as_signed() const { return std::get<std::int64_t>(v_); }
    double as_double() const;
    const std::string& as_string() const { return std::get<std::string>(v_); }
    std::string& as_string() { return std::get<std::string>(v_); }
    const Array& items() const { return std::get<Array>(v_); }
    const Object& members() const { return std::get<Object>(v_); }
    Object& members() { return std::get<Object>(v_); }

    // The member named `key` of an object, or nullptr.
    const Value* find(std::string_view key) const;

private:
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, Array, Object> v_;
};

struct Member {
    std::string key;
    Value value;
};

inline Value::Value() = default;
inline Value::Value(bool b) : v_(b) {}
inline Value::Value(std::int64_t i) : v_(i) {}
inline Value::Value(std::uint64_t u) : v_(u) {}
inline Value::Value(double d) : v_(d) {}
inline Value::Value(std::string s) : v_(std::move(s)) {}
inline Value::Value(Array a) : v_(std::move(a)) {}
inline Value::Value(Object o) : v_(std::move(o)) {}
inline Value::~Value() = default;
inline Value::Value(const Value& other) = default;
inline Value::Value(Value&& other) noexcept = default;
inline Value& Value::operator=(const Value& other) = default;
inline Value& Value::operator=(Value&& other) noexcept = default;

// What the parser reports, in the order of the text. A string or key is
// valid only during the call. Returning false stops the parse with failure.
class Events {
public:
    virtual ~Events() = default;
    virtual bool null() = 0;
    virtual bool boolean(bool b) = 0;
    virtual bool signed_int(std::int64_t i) = 0;    // negative, fits 64 bits
    virtual bool unsigned_int(std::uint64_t u) = 0; // non-negative, fits 64 bits
    virtual bool floating(double d) = 0;            // any other number; always finite
    virtual bool string(std::string_view s) = 0;
    virtual bool begin_object() = 0;
    virtual bool key(std::string_view k) = 0;
    virtual bool end_object() = 0;
    virtual bool begin_array() = 0;
    virtual bool end_array() = 0;
};

// Arrays and objects nested deeper than this are refused: ours nest three
// deep, and the limit keeps the recursive destruction of a document tree
// built from hostile text off the end of the stack.
inline constexpr std::size_t MAX_DEPTH = 1000;

// True when the text is exactly one JSON value, with white space around it
// and an optional UTF-8 byte-order mark before it, no object holds a key
// twice, nothing nests deeper than MAX_DEPTH, and `events` took every event.
// One pass, linear in the text.
bool parse(std::string_view text, Events& events);

// The whole document as a tree, or nullopt when parse fails.
std::optional<Value> parse(std::string_view text);

bool boolean(const Value& v, bool& out);
bool text(const Value& v, std::string& out);
bool optional_text(const Value& v, std::optional<std::string>& out);
bool f64(const Value& v, double& out); // any JSON number (finite by construction)
bool f32(const Value& v, float& out);  // ... within the range of a float

// A JSON integer (not a number with a fraction or exponent) that fits U.
template <class U> bool unsigned_int(const Value& v, U& out) {
    if (!v.is_number_unsigned()) return false;
    const auto n = v.as_unsigned();
    if (n > std::numeric_limits<U>::max()) return false;
    out = static_cast<U>(n);
    return true;
}

// Reads `key` of `obj` with `read` when present; a missing key keeps `out`.
template <class T, class F> bool member(const Value& obj, const char* key, T& out, F read) {
    const Value* v = obj.find(key);
    return v == nullptr || read(*v, out);
}

} // namespace zeb::json_read
