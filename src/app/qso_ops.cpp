// Saving and checking QSOs: the log, the contest serial numbers and the dupe check.
#include "app/rtty_app.h"

#include "settings/strings.h"

#include <algorithm>

namespace zeb {

namespace {

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_alnum(char c) {
    return is_ascii_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The form in which save_qso stores calls and is_dupe looks them up; both must use it, because the
// log is compared with plain equality.
std::string normal_call(std::string_view call) { return ascii_upper(trim_space(call)); }

// Pieces of `text` between white space, "," and "-".
std::vector<std::string> split_words(std::string_view text) {
    // Starts with one empty word and adds another at each separator, so "1, 2" gives "1", "" and
    // "2"; a caller must cope with empty words.
    std::vector<std::string> words(1);
    for (std::size_t pos = 0; pos < text.size();) {
        if (const std::size_t n = space_length_at(text, pos)) {
            words.emplace_back();
            pos += n;
        } else if (text[pos] == ',' || text[pos] == '-') {
            words.emplace_back();
            ++pos;
        } else {
            words.back() += text[pos++];
        }
    }
    return words;
}

} // namespace

std::string RttyApp::contest_key() const { return std::string(trim_space(settings.contest_name)); }

bool RttyApp::is_dupe() const {
    if (!settings.contest_mode) return false;
    const std::string call = normal_call(qso.call);
    if (call.empty()) return false;
    const std::string key = contest_key();
    const std::string band = band_name(settings.dial_khz);
    // A dupe needs the same contest, call and band. Bands are compared by name, so two frequencies
    // within one band count as the same.
    return std::any_of(log.begin(), log.end(), [&](const QsoEntry& e) {
        return e.contest == key && e.call == call && band_name(e.freq_khz) == band;
    });
}

std::size_t RttyApp::contest_qso_count() const {
    const std::string key = contest_key();
    return static_cast<std::size_t>(
        std::count_if(log.begin(), log.end(), [&](const QsoEntry& e) { return e.contest == key; }));
}

void RttyApp::tidy_qso_fields() {
    std::string call;
    for (char c : qso.call) {
        if (c == '/' || is_ascii_alnum(c)) call += c;
    }
    qso.call = ascii_upper(call);

    // Also true for an empty field, which is then left empty.
    if (std::all_of(qso.srx.begin(), qso.srx.end(), is_ascii_digit)) return;
    std::optional<std::string> number;
    for (const std::string& w : split_words(ascii_upper(qso.srx))) {
        // The last accepted piece wins, as in serial_piece without `first`.
        if (auto n = as_serial(w)) number = std::move(n);
    }
    if (number) {
        qso.srx = std::move(*number);
    } else {
        // No piece was accepted, so the digits are joined as they come: a refused "1x2" becomes
        // "12", and text without digits empties the field.
        std::string digits;
        for (char c : qso.srx) {
            if (is_ascii_digit(c)) digits += c;
        }
        qso.srx = std::move(digits);
    }
}

void RttyApp::save_qso() {
    const std::string call = normal_call(qso.call);
    if (call.empty()) {
        status = "Scrivi il nominativo prima di salvare";
        return;
    }
    const bool contest = settings.contest_mode;
    QsoEntry entry = qso;
    entry.call = call;
    // One reading serves both date and time, so they cannot fall on different sides of midnight.
    const auto now = platform.clock ? platform.clock->utc_now() : std::chrono::system_clock::now();
    entry.date = format_utc(now, "%Y-%m-%d");
    entry.time = format_utc(now, "%H:%M");
    entry.freq_khz = settings.dial_khz;
    if (contest) {
        entry.contest = contest_key();
        // Takes the number without using it up; serial_next moves on further down, once the entry
        // is in the log.
        entry.stx = format_serial(settings.serial_next, settings.serial_digits);
        entry.srx = std::string(trim_space(qso.srx));
    } else {
        entry.stx.clear();
        entry.srx.clear();
    }
    // Must come before the push_back: afterwards the new entry would match itself and every
    // contest QSO would be reported as a dupe. The result just marks the message; the QSO is
    // logged either way.
    const bool dupe = contest && is_dupe();

    log.push_back(entry);
    // Screenshot mode keeps its QSOs in memory only.
    const std::string error =
        !writes_files() ? std::string() : may_write() ? save_log(log) : std::string(OTHER_COPY_REASON);

    std::string text = contest ? "QSO n. " + entry.stx + " con " + call : "QSO con " + call;
    if (error.empty()) {
        text += " salvato";
        if (dupe) text += " (doppio)";
    } else {
        // The entry stays in memory; the next change writes the whole log again.
        text += " salvato in memoria";
        if (dupe) text += " (doppio)";
        text += ", ma log.json non è stato scritto: " + error;
    }
    status = std::move(text);
    // Counts on even when the file was not written, since the entry in memory already holds this
    // number.
    if (contest) ++settings.serial_next;

    last_logged_call = call;
    qso = QsoEntry{};
    numbers.clear();
}

void RttyApp::delete_log_entry(std::size_t index) {
    if (index >= log.size()) return;
    // Copied before the erase, which destroys the entry the message names.
    const std::string call = log[index].call;
    log.erase(log.begin() + static_cast<std::ptrdiff_t>(index));
    // Not in screenshot mode: its log never came from log.json, and writing
    // it would replace the operator's log with the screenshot's.
    if (!writes_files()) return;
    const std::string error = may_write() ? save_log(log) : std::string(OTHER_COPY_REASON);
    // Success leaves the status as it was.
    if (!error.empty()) {
        status = "QSO con " + call + " eliminato dal registro, ma log.json non è stato scritto: " + error;
    }
}

} // namespace zeb
