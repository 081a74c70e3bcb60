#pragma once
// A record's JSON form described once, as a table of its members: the
// writer, the reader and the list of keys are all made from that table, so a
// new member is one row. A row is
//     field<&Record::member, Codec>("key")                       // always written
//     field<&Record::member, Codec>("key", Written::UnlessDefault)
// where the codec says how the member's value is written and read (Bool,
// Text, F64, Enum<names>, Object<fields>, List<...>, below).
#include "store/json_reader.h"
#include "store/json_writer.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zeb::json_fields {

using json_read::Value;

// UnlessDefault: the key appears only when the member differs from a fresh
// record's, so that the files written before the member existed stay byte
// for byte. A missing key reads as a fresh record's value either way.
enum class Written { Always, UnlessDefault };

template <class R> struct Field {
    std::string_view key;
    Written written;
    void (*write)(JsonWriter& w, const R& r);
    bool (*read)(const Value& v, R& r); // false: the value cannot be this member's
    bool (*is_default)(const R& r);
};

// A key of a record's table, for its tests.
struct Key {
    std::string_view name;
    Written written;
};

template <class R> std::vector<Key> keys(std::span<const Field<R>> fields) {
    std::vector<Key> out;
    for (const Field<R>& f : fields) out.push_back({f.key, f.written});
    return out;
}

template <class R> void write_object(JsonWriter& w, const R& r, std::span<const Field<R>> fields) {
    w.begin_object();
    for (const Field<R>& f : fields) {
        if (f.written == Written::UnlessDefault && f.is_default(r)) continue;
        w.key(f.key);
        f.write(w, r);
    }
    w.end_object();
}

// Missing::Keep leaves a member whose key is absent as it was; Missing::Refuse
// fails the whole object instead. Keys the table does not know are ignored.
enum class Missing { Keep, Refuse };

template <class R>
bool read_object(const Value& v, R& r, std::span<const Field<R>> fields, Missing missing) {
    if (!v.is_object()) return false;
    for (const Field<R>& f : fields) {
        const Value* m = v.find(f.key);
        if (m == nullptr) {
            if (missing == Missing::Refuse) return false;
            continue;
        }
        if (!f.read(*m, r)) return false;
    }
    return true;
}

template <class> struct MemberOf;
template <class R, class T> struct MemberOf<T R::*> {
    using Record = R;
};

// A fresh record, to tell a default member.
template <class R> const R& fresh() {
    static const R r{};
    return r;
}

template <auto M, class Codec> struct Row {
    using R = typename MemberOf<decltype(M)>::Record;
    static void write(JsonWriter& w, const R& r) { Codec::write(w, r.*M); }
    static bool read(const Value& v, R& r) { return Codec::read(v, r.*M); }
    static bool is_default(const R& r) { return r.*M == fresh<R>().*M; }
};

template <auto M, class Codec>
constexpr Field<typename Row<M, Codec>::R> field(std::string_view key, Written written = Written::Always) {
    using RowT = Row<M, Codec>;
    return {key, written, &RowT::write, &RowT::read, &RowT::is_default};
}

// The codecs.

struct Bool {
    static void write(JsonWriter& w, bool b) { w.value(b); }
    static bool read(const Value& v, bool& out) { return json_read::boolean(v, out); }
};

struct Text {
    static void write(JsonWriter& w, const std::string& s) { w.value(s); }
    static bool read(const Value& v, std::string& out) { return json_read::text(v, out); }
};

// A text or null.
struct OptionalText {
    static void write(JsonWriter& w, const std::optional<std::string>& s) {
        if (s) {
            w.value(*s);
        } else {
            w.null();
        }
    }
    static bool read(const Value& v, std::optional<std::string>& out) { return json_read::optional_text(v, out); }
};

struct F64 {
    static void write(JsonWriter& w, double d) { w.value(d); }
    static bool read(const Value& v, double& out) { return json_read::f64(v, out); }
};

struct F32 {
    static void write(JsonWriter& w, float f) { w.value(f); }
    static bool read(const Value& v, float& out) { return json_read::f32(v, out); }
};

// An unsigned integer member, written as a JSON integer.
struct UInt {
    template <class U> static void write(JsonWriter& w, U n) { w.value(static_cast<std::uint64_t>(n)); }
    template <class U> static bool read(const Value& v, U& out) { return json_read::unsigned_int<U>(v, out); }
};

// An enumeration by name: Names is an array of {value, name} pairs, the
// value to write for an enumerator missing from it first.
template <const auto& Names> struct Enum {
    template <class E> static void write(JsonWriter& w, E e) {
        for (const auto& [value, name] : Names) {
            if (value == e) return w.value(name);
        }
        w.value(Names[0].second);
    }
    template <class E> static bool read(const Value& v, E& out) {
        if (!v.is_string()) return false;
        for (const auto& [value, name] : Names) {
            if (v.as_string() == name) {
                out = value;
                return true;
            }
        }
        return false;
    }
};

// The same, but a value it does not know (a later version's, say) reads as
// the first name's value instead of refusing the file.
template <const auto& Names> struct LenientEnum : Enum<Names> {
    template <class E> static bool read(const Value& v, E& out) {
        if (!Enum<Names>::read(v, out)) out = Names[0].first;
        return true;
    }
};

// A nested record with a table of its own.
template <const auto& Fields, Missing M = Missing::Keep> struct Object {
    template <class R> static void write(JsonWriter& w, const R& r) {
        write_object<R>(w, r, Fields);
    }
    template <class R> static bool read(const Value& v, R& r) { return read_object<R>(v, r, Fields, M); }
};

// A list of items of one codec; read whole or not at all.
template <class Item> struct List {
    template <class T> static void write(JsonWriter& w, const std::vector<T>& items) {
        w.begin_array();
        for (const T& item : items) Item::write(w, item);
        w.end_array();
    }
    template <class T> static bool read(const Value& v, std::vector<T>& out) {
        if (!v.is_array()) return false;
        std::vector<T> items;
        for (const Value& e : v.items()) {
            T item{};
            if (!Item::read(e, item)) return false;
            items.push_back(std::move(item));
        }
        out = std::move(items);
        return true;
    }
};

} // namespace zeb::json_fields
