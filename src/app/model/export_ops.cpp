// The ADIF and Cabrillo exports through the save dialog.
#include "app/model/rtty_app.h"

#include "settings/export.h"
#include "settings/files.h"

namespace zeb {

void RttyApp::export_adif() {
    if (!platform.dialogs) return;
    const auto path = platform.dialogs->save_file(FileFilter{"ADIF", {"adi"}}, "registro.adi");
    // Without a chosen path nothing is written and the status line keeps its text.
    if (!path) return;
    const std::string error = write_file(*path, adif(log));
    status = error.empty() ? "Esportati " + std::to_string(log.size()) + " QSO in ADIF" : "Errore: " + error;
}

void RttyApp::export_cabrillo() {
    if (!platform.dialogs) return;
    const std::string key = contest_key();
    std::string proposed = key;
    // Only the proposed file name gets underscores; `key` keeps its spaces because cabrillo()
    // receives it as the contest to export. Contest "AB CD" with call X1Y proposes
    // "AB_CD-X1Y.log".
    for (char& c : proposed) {
        if (c == ' ') c = '_';
    }
    proposed += "-" + settings.my_call + ".log";
    const auto path = platform.dialogs->save_file(FileFilter{"Cabrillo", {"log", "cbr", "txt"}}, proposed);
    if (!path) return;
    const std::string error = write_file(*path, cabrillo(log, key, settings.my_call));
    // The number is that of the contest's QSOs, not log.size() as in the ADIF message.
    status = error.empty() ? "Esportati " + std::to_string(contest_qso_count()) + " QSO del contest " + key +
                                 " in Cabrillo"
                           : "Errore: " + error;
}

} // namespace zeb
