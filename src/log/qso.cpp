#include "log/qso.h"

#include "store/data_file.h"
#include "store/json_reader.h"
#include "store/json_writer.h"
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

std::string log_to_json(const std::vector<QsoEntry>& log) {
    JsonWriter w(true);
    w.begin_array();
    for (const QsoEntry& q : log) {
        w.begin_object();
        w.key("date"), w.value(q.date);
        w.key("time"), w.value(q.time);
        w.key("call"), w.value(q.call);
        w.key("name"), w.value(q.name);
        w.key("qth"), w.value(q.qth);
        w.key("rst_sent"), w.value(q.rst_sent);
        w.key("rst_rcvd"), w.value(q.rst_rcvd);
        w.key("freq_khz"), w.value(q.freq_khz);
        w.key("notes"), w.value(q.notes);
        w.key("stx"), w.value(q.stx);
        w.key("srx"), w.value(q.srx);
        w.key("contest"), w.value(q.contest);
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
        if (depth_ < 2 || freq_) return false;
        if (text_ != nullptr) log.back().*text_ = s;
        return true;
    }
    bool begin_object() override {
        if (depth_ == 0) return false; // the file is a list
        if (depth_ == 1) {
            // Missing keys are empty here, not the defaults of a fresh QSO.
            QsoEntry& q = log.emplace_back();
            q.rst_sent.clear();
            q.rst_rcvd.clear();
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
    using Text = std::string QsoEntry::*;
    std::size_t depth_ = 0;
    Text text_ = nullptr; // the text member the current key names, if any
    bool freq_ = false;   // the current key is freq_khz
    std::size_t next_ = 0;

    // Keys usually come in the order the program writes them, so the search
    // starts after the key found last.
    void select(std::string_view k) {
        static constexpr std::pair<std::string_view, Text> keys[] = {
            {"date", &QsoEntry::date},   {"time", &QsoEntry::time},         {"call", &QsoEntry::call},
            {"name", &QsoEntry::name},   {"qth", &QsoEntry::qth},           {"rst_sent", &QsoEntry::rst_sent},
            {"rst_rcvd", &QsoEntry::rst_rcvd}, {"freq_khz", nullptr},       {"notes", &QsoEntry::notes},
            {"stx", &QsoEntry::stx},     {"srx", &QsoEntry::srx},           {"contest", &QsoEntry::contest},
        };
        constexpr std::size_t n = std::size(keys);
        text_ = nullptr;
        freq_ = false;
        for (std::size_t i = 0; i < n; ++i, next_ = next_ + 1 == n ? 0 : next_ + 1) {
            if (keys[next_].first != k) continue;
            text_ = keys[next_].second;
            freq_ = text_ == nullptr;
            next_ = next_ + 1 == n ? 0 : next_ + 1;
            return;
        }
    }
    bool known() const { return text_ != nullptr || freq_; }
    // A value that no member of ours can hold: fine only under an unknown key.
    bool other() const { return depth_ > 2 || (depth_ == 2 && !known()); }
    bool number(double d) {
        if (depth_ > 2) return true;
        if (depth_ < 2 || text_ != nullptr) return false;
        if (freq_) log.back().freq_khz = d;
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
        if (depth_ == 1) text_ = nullptr, freq_ = false;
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
    const fs::path file = data_dir() / "log.json";
    const FileRead r = read_file(file);
    if (!r.text) {
        if (!r.missing) note_unreadable(file);
        return {};
    }
    std::optional<std::vector<QsoEntry>> log;
    try {
        log = log_from_json(*r.text);
    } catch (const std::bad_alloc&) {
        log.reset(); // too big to hold in memory: unreadable, not the end of the program
    }
    if (!log) {
        note_unreadable(file);
        return {};
    }
    return std::move(*log);
}

std::string save_log(const std::vector<QsoEntry>& log) {
    return replace_data_file(data_dir() / "log.json", log_to_json(log));
}

} // namespace zeb
