#include "log/qso.h"

#include "store/data_file.h"
#include "store/json_fields.h"
#include "store/data_dir.h"

#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

namespace zeb {

namespace fs = std::filesystem;

namespace {

using json_fields::Written;

// One member of an entry in log.json: a text or a number. New keys go at
// the end, written only when not default.
struct QsoField {
    std::string_view key;
    std::string QsoEntry::*text = nullptr;
    double QsoEntry::*number = nullptr;
    Written written = Written::Always;
};

constexpr QsoField text(std::string_view key, std::string QsoEntry::*m, Written w = Written::Always) {
    return {key, m, nullptr, w};
}
constexpr QsoField number(std::string_view key, double QsoEntry::*m, Written w = Written::Always) {
    return {key, nullptr, m, w};
}

constexpr QsoField qso_fields[] = {
    text("date", &QsoEntry::date),
    text("time", &QsoEntry::time),
    text("call", &QsoEntry::call),
    text("name", &QsoEntry::name),
    text("qth", &QsoEntry::qth),
    text("rst_sent", &QsoEntry::rst_sent),
    text("rst_rcvd", &QsoEntry::rst_rcvd),
    number("freq_khz", &QsoEntry::freq_khz),
    text("notes", &QsoEntry::notes),
    text("stx", &QsoEntry::stx),
    text("srx", &QsoEntry::srx),
    text("contest", &QsoEntry::contest),
};

bool is_default(const QsoField& f, const QsoEntry& q) {
    const QsoEntry& fresh = json_fields::fresh<QsoEntry>();
    return f.text != nullptr ? q.*f.text == fresh.*f.text : q.*f.number == fresh.*f.number;
}

} // namespace

std::vector<json_fields::Key> qso_keys() {
    std::vector<json_fields::Key> out;
    for (const QsoField& f : qso_fields) out.push_back({f.key, f.written});
    return out;
}

std::string log_to_json(const std::vector<QsoEntry>& log) {
    JsonWriter w(true);
    w.begin_array();
    for (const QsoEntry& q : log) {
        w.begin_object();
        for (const QsoField& f : qso_fields) {
            if (f.written == Written::UnlessDefault && is_default(f, q)) continue;
            w.key(f.key);
            if (f.text != nullptr) {
                w.value(q.*f.text);
            } else {
                w.value(q.*f.number);
            }
        }
        w.end_object();
    }
    w.end_array();
    return w.take();
}

namespace {

// Reads log.json straight into the list as the parser reports it, without a
// document tree: depth 1 is the list, depth 2 an entry, deeper levels belong
// to values of keys that the record does not know, which are skipped.
class LogReader final : public json_read::Events {
public:
    std::vector<QsoEntry> log;

    bool null() override { return other(); }
    bool boolean(bool) override { return other(); }
    bool signed_int(std::int64_t i) override { return number(static_cast<double>(i)); }
    bool unsigned_int(std::uint64_t u) override { return number(static_cast<double>(u)); }
    bool floating(double d) override { return number(d); }
    bool string(std::string_view s) override {
        if (depth_ > 2) return true;
        if (depth_ < 2 || (field_ != nullptr && field_->text == nullptr)) return false;
        if (field_ != nullptr) log.back().*field_->text = s;
        return true;
    }
    bool begin_object() override {
        if (depth_ == 0) return false; // the file is a list
        if (depth_ == 1) {
            // A missing key that is always written is empty here, not the
            // default of a fresh QSO; one written only when not default is that.
            QsoEntry& q = log.emplace_back();
            for (const QsoField& f : qso_fields) {
                if (f.written == Written::UnlessDefault) continue;
                if (f.text != nullptr) {
                    (q.*f.text).clear();
                } else {
                    q.*f.number = 0.0;
                }
            }
        }
        return open();
    }
    bool begin_array() override {
        if (depth_ == 1) return false; // an entry is an object
        return depth_ == 0 ? (++depth_, true) : open();
    }
    bool key(std::string_view k) override {
        if (depth_ == 2) select(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool end_array() override { return close(); }

private:
    std::size_t depth_ = 0;
    const QsoField* field_ = nullptr; // the member the current key names, if any
    std::size_t next_ = 0;

    // Keys usually come in the order the program writes them, so the search
    // starts after the key found last.
    void select(std::string_view k) {
        constexpr std::size_t n = std::size(qso_fields);
        field_ = nullptr;
        for (std::size_t i = 0; i < n; ++i, next_ = next_ + 1 == n ? 0 : next_ + 1) {
            if (qso_fields[next_].key != k) continue;
            field_ = &qso_fields[next_];
            next_ = next_ + 1 == n ? 0 : next_ + 1;
            return;
        }
    }
    bool known() const { return field_ != nullptr; }
    // A value that no member of ours can hold: fine only under an unknown key.
    bool other() const { return depth_ > 2 || (depth_ == 2 && !known()); }
    bool number(double d) {
        if (depth_ > 2) return true;
        if (depth_ < 2 || (field_ != nullptr && field_->number == nullptr)) return false;
        if (field_ != nullptr) log.back().*field_->number = d;
        return true;
    }
    bool open() {
        // An entry's known keys hold no containers.
        if (depth_ == 2 && known()) return false;
        ++depth_;
        return true;
    }
    bool close() {
        --depth_;
        if (depth_ == 1) field_ = nullptr;
        return true;
    }
};

} // namespace

std::optional<std::vector<QsoEntry>> log_from_json(std::string_view text) {
    LogReader reader;
    // Our own layout takes well over 256 bytes an entry: room for most of
    // the list at once, and never much more than it needs.
    reader.log.reserve(text.size() / 512);
    if (!json_read::parse(text, reader)) return std::nullopt;
    return std::move(reader.log);
}

std::vector<QsoEntry> load_log() {
    auto log = load_data_file<std::vector<QsoEntry>>(data_dir() / "log.json", log_from_json);
    return log ? std::move(*log) : std::vector<QsoEntry>{};
}

std::string save_log(const std::vector<QsoEntry>& log) {
    return replace_data_file(data_dir() / "log.json", log_to_json(log));
}

} // namespace zeb
