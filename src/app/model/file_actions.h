#pragma once
// The operations that ask for a file first (recording, saving the received
// text, the exports): each opens the system's dialog and finishes on the
// part it works on once the dialog answers; the outcome is a message.
#include "platform/ports/platform.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zeb {

class Messages;
struct Line;
struct Logbook;
struct ReceiveText;
struct Settings;
struct Sources;

// A dialog that could not start says why.
void report(Messages& messages, const std::string& dialog_error);

// Starts a recording into a file chosen now, or finishes the running one.
void toggle_record(Sources& sources, const Platform& platform, Messages& messages);
// "💾 Salva il testo ricevuto…": every line, not only the shown ones.
void save_text(const ReceiveText& text, const Platform& platform, Messages& messages);
void write_text(const std::vector<Line>& lines, const std::filesystem::path& path, Messages& messages);
void export_adif(const Logbook& logbook, const Settings& settings, const Platform& platform, Messages& messages);
void export_cabrillo(const Logbook& logbook, const Settings& settings, const Platform& platform, Messages& messages);

} // namespace zeb
