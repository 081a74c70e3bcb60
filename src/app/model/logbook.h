#pragma once
// The QSO log, the QSO being entered, the dupe check, contest numbering and
// the exports.
#include "log/qso.h"
#include "settings/settings.h" // ExchangeKind

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zeb {

class BackgroundSave;
struct Settings;

// What a change to the log does with log.json.
enum class LogWrite {
    MemoryOnly, // screenshot mode and the command-line tool: nothing is written
    File,       // log.json is written at once
    OtherCopy,  // another copy holds the data folder: kept in memory, and the message says why
    NoClaim,    // the data folder's lock file cannot be used: kept in memory, likewise
};
inline constexpr const char* OTHER_COPY_REASON = "un'altra copia di ZEB-TTY sta usando la cartella dei dati";
inline constexpr const char* NO_CLAIM_REASON = "questa copia non ha potuto bloccare la cartella dei dati";

struct Logbook {
    // The contest's name as logged: trimmed.
    static std::string contest_key(const Settings& s);
    // In contest mode: the QSO's call already worked on this band in this contest.
    bool is_dupe(const Settings& s) const;
    std::size_t contest_qso_count(const Settings& s) const;
    // The call upper-cased without stray characters; the received serial
    // reduced to one (in the other exchanges: letters, digits, one space).
    void tidy_qso_fields(ExchangeKind kind = ExchangeKind::Serial);
    // What saving a QSO did.
    struct Saved {
        std::string message;                    // the operator's
        std::optional<std::uint32_t> serial_next; // in contest mode: the serial to send next
    };
    // Logs the current QSO at `utc` (the contest serial included), writing
    // log.json as `write` says.
    Saved save_qso(const Settings& s, std::chrono::system_clock::time_point utc, LogWrite write);
    // Deletes one entry, which can be put back until the log changes again;
    // a message only when log.json was not written.
    std::string delete_entry(std::size_t index, LogWrite write);
    // Puts the last deleted entry back where it was; the operator's message,
    // and whether log.json could not be written.
    struct Undone {
        std::string message;
        bool unwritten = false;
    };
    Undone undo_delete(LogWrite write);
    // The operator's message for each export.
    // ADIF adds what the exchanges mean (CQZ, STATE) by each QSO's contest.
    std::string export_adif(const std::filesystem::path& path, const Settings& s) const;
    std::string export_cabrillo(const std::filesystem::path& path, const Settings& s) const;

    std::vector<QsoEntry> log;
    // When set, log.json is written on the saver's thread from a snapshot;
    // a failure comes from the saver later, as the same message.
    BackgroundSave* saver = nullptr;
    QsoEntry qso;
    std::string last_logged_call; // heard words do not propose it again
    // The last deletion, while it can still be undone.
    struct Deleted {
        QsoEntry entry;
        std::size_t index = 0;
    };
    std::optional<Deleted> deleted;
};

} // namespace zeb
