/*
 * Each operation that needs a file opens a save dialog and leaves a callback to do the work once a
 * path arrives; no path means nothing is done. The callbacks hold the parts by reference, so those
 * must still exist when the answer comes, possibly frames later. Without dialogs on the platform
 * only a running recording can be finished and write_text still works.
 */
#include "app/model/file_actions.h"

#include "app/model/logbook.h"
#include "app/model/messages.h"
#include "app/model/receive_text.h"
#include "app/model/sources.h"
#include "app/model/word_rules.h"
#include "log/export.h"
#include "platform/ports/stdio_files.h"
#include "settings/settings.h"
#include "util/strings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zeb {

// An empty text means no error, and leaves the message already shown in place.
void report(Messages& messages, const std::string& dialog_error) {
    if (!dialog_error.empty()) messages.error(Topic::Action, dialog_error);
}

void toggle_record(Sources& sources, const Platform& platform, Messages& messages) {
    // Tested before the dialogs, since finishing needs no file name.
    if (sources.recorder) {
        messages.set(Topic::Recording, sources.finish_recording());
        return;
    }
    if (!platform.dialogs) return;
    // The name goes down to the UTC minute, so two recordings begun within one minute propose the
    // same one.
    const std::string proposed = "rtty-" + format_utc(platform.clock->utc_now(), "%Y%m%d-%H%M") + ".wav";
    report(messages, platform.dialogs->save_file(FileFilter{"WAV", {"wav"}}, proposed,
                                                 [&sources, &messages](std::optional<std::filesystem::path> path) {
                                                     if (path) sources.start_recording(*path, messages);
                                                 }));
}

void save_text(const ReceiveText& text, const Platform& platform, Messages& messages) {
    if (!platform.dialogs) return;
    report(messages, platform.dialogs->save_file(FileFilter{"Testo", {"txt"}}, "ricevuto.txt",
                                                 [&text, &messages](std::optional<std::filesystem::path> path) {
                                                     // The lines are read when the dialog answers, so
                                                     // text received while it was open is saved too.
                                                     if (path) write_text(text.lines, *path, messages);
                                                 }));
}

void write_text(const std::vector<Line>& lines, const std::filesystem::path& path, Messages& messages) {
    const std::string text = all_text(lines);
    // A lost save must not pass for a done one: report what went wrong.
    auto opened = platform::open_for_writing(path);
    if (!opened) {
        messages.error(Topic::Action, "Impossibile salvare il testo: " + opened.error());
        return;
    }
    std::FILE* f = opened.value();
    // Cleared so that an error left by some earlier call is not reported for this write.
    errno = 0;
    const std::size_t written = std::fwrite(text.data(), 1, text.size(), f);
    int err = (written == text.size()) ? 0 : (errno ? errno : EIO);
    // Closing flushes what is still buffered, so a full disk may show up only here; an error from
    // the write itself came first and is kept.
    if (std::fclose(f) != 0 && err == 0) err = errno ? errno : EIO;
    if (err != 0) messages.error(Topic::Action, "Impossibile salvare il testo: " + std::string(std::strerror(err)));
}

void export_adif(const Logbook& logbook, const Settings& settings, const Platform& platform, Messages& messages) {
    if (!platform.dialogs) return;
    report(messages,
           platform.dialogs->save_file(FileFilter{"ADIF", {"adi"}}, "registro.adi",
                                       [&logbook, &settings, &messages](std::optional<std::filesystem::path> path) {
                                           if (path) messages.set(Topic::Action, logbook.export_adif(*path, settings));
                                       }));
}

void export_cabrillo(const Logbook& logbook, const Settings& settings, const Platform& platform, Messages& messages) {
    if (!platform.dialogs) return;
    // The proposed name is fixed now, while the export reads the settings as they are when the
    // dialog answers.
    const std::string proposed = cabrillo_file_name(Logbook::contest_key(settings), settings.my_call);
    report(messages,
           platform.dialogs->save_file(FileFilter{"Cabrillo", {"log", "cbr", "txt"}}, proposed,
                                       [&logbook, &settings, &messages](std::optional<std::filesystem::path> path) {
                                           if (path) messages.set(Topic::Action, logbook.export_cabrillo(*path, settings));
                                       }));
}

} // namespace zeb
