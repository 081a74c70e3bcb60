// Saving and checking QSOs: the log, the contest serial numbers, the dupe
// check and the exports.
#include "app/model/logbook.h"

#include "contest/exchange.h"
#include "store/background_save.h"
#include "store/data_dir.h"
#include "platform/ports/files.h"
#include "platform/ports/platform.h"
#include "log/calls.h"
#include "log/export.h"
#include "settings/settings.h"
#include "util/strings.h"

#include <algorithm>

namespace zeb {

namespace {

// Tested by range, so the locale plays no part and a byte of a UTF-8 sequence, negative where char
// is signed, is simply not a digit.
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_ascii_alnum(char c) {
    return is_ascii_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string normal_call(std::string_view call) { return ascii_upper(trim_space(call)); }

// Pieces of `text` between white space, "," and "-".
std::vector<std::string> split_words(std::string_view text) {
    // Starts with one empty word, and each separator opens another, so separators in a row leave
    // empty words: "A, 12" gives "A", "" and "12".
    std::vector<std::string> words(1);
    for (std::size_t pos = 0; pos < text.size();) {
        // White space may take several bytes; the length found is skipped whole so that no partial
        // sequence ends up in a word.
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

std::string Logbook::contest_key(const Settings& settings) { return std::string(trim_space(settings.contest_name)); }

// Matches on contest, call and band together, so the same station on another band or in another
// contest is no dupe. Logged calls are compared as they stand: this relies on their being stored
// trimmed and upper-cased, as save_qso does.
bool Logbook::is_dupe(const Settings& settings) const {
    if (!settings.contest_mode) return false;
    const std::string call = normal_call(qso.call);
    if (call.empty()) return false;
    const std::string key = contest_key(settings);
    const std::string band = band_name(settings.dial_khz);
    return std::any_of(log.begin(), log.end(), [&](const QsoEntry& e) {
        return e.contest == key && e.call == call && band_name(e.freq_khz) == band;
    });
}

std::size_t Logbook::contest_qso_count(const Settings& settings) const {
    const std::string key = contest_key(settings);
    return static_cast<std::size_t>(
        std::count_if(log.begin(), log.end(), [&](const QsoEntry& e) { return e.contest == key; }));
}

void Logbook::tidy_qso_fields(ExchangeKind kind) {
    std::string call;
    // Drops whatever is not an ASCII letter, digit or "/", inside the call too: "ik0-abc/p "
    // becomes "IK0ABC/P".
    for (char c : qso.call) {
        if (c == '/' || is_ascii_alnum(c)) call += c;
    }
    qso.call = ascii_upper(call);
    if (kind != ExchangeKind::Serial) {
        qso.srx = tidy_exchange(qso.srx);
        return;
    }

    // Digits alone stay as typed, leading zeros included. An empty field also returns here, since
    // all_of holds for an empty range.
    if (std::all_of(qso.srx.begin(), qso.srx.end(), is_ascii_digit)) return;
    std::optional<std::string> number;
    // The last word that as_serial accepts wins, because later matches overwrite earlier ones: if
    // it takes both words of "599-012", the field gets what it makes of "012".
    for (const std::string& w : split_words(ascii_upper(qso.srx))) {
        if (auto n = as_serial(w)) number = std::move(n);
    }
    if (number) {
        qso.srx = std::move(*number);
    } else {
        // No word passed as a serial, so the digits are joined in their order and the rest is
        // dropped; without digits the field ends up empty.
        std::string digits;
        for (char c : qso.srx) {
            if (is_ascii_digit(c)) digits += c;
        }
        qso.srx = std::move(digits);
    }
}

namespace {

// Writes the log as `write` says: at once, or with a saver as a snapshot
// written on its thread, whose failure comes later as `failure` and the
// error. An empty text, or why log.json was not written now.
std::string write_log(const std::vector<QsoEntry>& log, LogWrite write, BackgroundSave* saver, std::string failure) {
    switch (write) {
    case LogWrite::MemoryOnly: return {};
    case LogWrite::File:
        if (!saver) return save_log(log);
        // The lambda owns a copy of the log, so entries added or erased after this call do not
        // reach the thread that writes. The empty text returned next means only that nothing has
        // failed yet.
        saver->save(data_dir() / "log.json", [snapshot = log] { return log_to_json(snapshot); }, std::move(failure));
        return {};
    case LogWrite::OtherCopy: return OTHER_COPY_REASON;
    case LogWrite::NoClaim: return NO_CLAIM_REASON;
    }
    return {};
}

} // namespace

// Works on a copy of the QSO and clears the form only at the end. Without a call it returns before
// touching anything: the log, the pending undo and the form stay as they were.
Logbook::Saved Logbook::save_qso(const Settings& settings, std::chrono::system_clock::time_point now, LogWrite write) {
    const std::string call = normal_call(qso.call);
    if (call.empty()) return {"Scrivi il nominativo prima di salvare", {}};
    const bool contest = settings.contest_mode;
    QsoEntry entry = qso;
    entry.call = call;
    entry.date = format_utc(now, "%Y-%m-%d");
    entry.time = format_utc(now, "%H:%M");
    entry.freq_khz = settings.dial_khz;
    const SentExchange sent = sent_exchange(settings);
    const ExchangeKind kind = settings.contest_exchange;
    if (contest) {
        entry.contest = contest_key(settings);
        entry.stx = sent.text;
        entry.srx = kind == ExchangeKind::Serial ? std::string(trim_space(qso.srx))
                                                 : logged_exchange(kind, trim_space(qso.srx), call);
    } else {
        // Outside a contest neither exchange is logged, even if something was typed in the
        // received field.
        entry.stx.clear();
        entry.srx.clear();
    }
    // Must come before push_back: is_dupe searches the log with the same call, contest and
    // frequency the new entry has, and would find that entry itself.
    const bool dupe = contest && is_dupe(settings);

    log.push_back(entry);
    deleted.reset(); // a deletion is undone only until the log changes again
    const std::string who = contest && sent.serial ? "QSO n. " + entry.stx + " con " + call : "QSO con " + call;
    const std::string doppio = dupe ? " (doppio)" : "";
    // The entry stays in memory if the write fails; the next change writes
    // the whole log again. Screenshot mode keeps its QSOs in memory only.
    const std::string failure = who + " salvato in memoria" + doppio + ", ma log.json non è stato scritto: ";
    // `failure` is passed as a copy because the next line may still need it. A save handed to the
    // saver counts here as done, so the message then says the QSO was saved.
    const std::string error = write_log(log, write, saver, failure);
    const std::string text = error.empty() ? who + " salvato" + doppio : failure + error;
    last_logged_call = call;
    qso = QsoEntry{};
    // The serial advances only where it is what this station sends.
    if (!contest || !sent.serial) return {text, {}};
    // The settings are const here: the next serial is only returned, and the caller has to store
    // it.
    return {text, settings.serial_next + 1};
}

std::string Logbook::delete_entry(std::size_t index, LogWrite write) {
    if (index >= log.size()) return {};
    const std::string call = log[index].call;
    // Copied before the erase, with its position. A second deletion overwrites the first, so only
    // the latest can be undone.
    deleted = Deleted{log[index], index};
    log.erase(log.begin() + static_cast<std::ptrdiff_t>(index));
    // Nothing written in screenshot mode: its log never came from log.json,
    // and writing it would replace the operator's log with the screenshot's.
    const std::string failure = "QSO con " + call + " eliminato dal registro, ma log.json non è stato scritto: ";
    const std::string error = write_log(log, write, saver, failure);
    return error.empty() ? std::string() : failure + error;
}

Logbook::Undone Logbook::undo_delete(LogWrite write) {
    if (!deleted) return {};
    // Limited to the end of the log, so the insertion stays valid if the log is now shorter: index
    // 5 in a log of 3 entries inserts at 3.
    const std::size_t at = std::min(deleted->index, log.size());
    // Taken before the entry is moved into the log; the messages below still need it.
    const std::string call = deleted->entry.call;
    log.insert(log.begin() + static_cast<std::ptrdiff_t>(at), std::move(deleted->entry));
    deleted.reset();
    const std::string failure = "QSO con " + call + " rimesso nel registro in memoria, ma log.json non è stato scritto: ";
    const std::string error = write_log(log, write, saver, failure);
    if (error.empty()) return {"QSO con " + call + " rimesso nel registro"};
    return {failure + error, true};
}

// Exports the whole log, whatever contest each entry belongs to, so the count in the message is
// the log's size.
std::string Logbook::export_adif(const std::filesystem::path& path, const Settings& settings) const {
    const std::string error = write_file(path, adif(log, adif_extras(contest_key(settings), settings.contest_exchange)));
    return error.empty() ? "Esportati " + std::to_string(log.size()) + " QSO in ADIF" : "Errore: " + error;
}

std::string Logbook::export_cabrillo(const std::filesystem::path& path, const Settings& settings) const {
    const std::string key = contest_key(settings);
    const auto header = cabrillo_tags(settings.cabrillo);
    const std::string error = write_file(path, cabrillo(log, key, settings.my_call, header));
    // The exporter gets the whole log and the key, so the number reported comes from a separate
    // count of the entries with that same key.
    return error.empty() ? "Esportati " + std::to_string(contest_qso_count(settings)) + " QSO del contest " + key +
                               " in Cabrillo"
                         : "Errore: " + error;
}

} // namespace zeb
