// The log operations as the operator starts them: the part does the work,
// the application adds the clock, the dialogs and the messages.
#include "app/model/rtty_app.h"

namespace zeb {

void RttyApp::save_qso() {
    const std::size_t before = logbook.log.size();
    const auto now = platform.clock ? platform.clock->utc_now() : std::chrono::system_clock::now();
    messages.set(Topic::Action, logbook.save_qso(settings, now, log_write()));
    // A new QSO starts without the numbers heard for the last one.
    if (logbook.log.size() != before) rx_text.numbers.clear();
}

void RttyApp::delete_log_entry(std::size_t index) {
    if (std::string message = logbook.delete_entry(index, log_write()); !message.empty())
        messages.error(Topic::Action, std::move(message));
}

void RttyApp::export_adif() {
    if (!platform.dialogs) return;
    report(platform.dialogs->save_file(FileFilter{"ADIF", {"adi"}}, "registro.adi",
                                       [this](std::optional<std::filesystem::path> path) {
                                           if (path) messages.set(Topic::Action, logbook.export_adif(*path));
                                       }));
}

void RttyApp::export_cabrillo() {
    if (!platform.dialogs) return;
    std::string proposed = Logbook::contest_key(settings);
    for (char& c : proposed) {
        if (c == ' ') c = '_';
    }
    proposed += "-" + settings.my_call + ".log";
    report(platform.dialogs->save_file(FileFilter{"Cabrillo", {"log", "cbr", "txt"}}, proposed,
                                       [this](std::optional<std::filesystem::path> path) {
                                           if (path) messages.set(Topic::Action, logbook.export_cabrillo(*path, settings));
                                       }));
}

} // namespace zeb

namespace zeb {

void RttyApp::report(const std::string& dialog_error) {
    if (!dialog_error.empty()) messages.error(Topic::Action, dialog_error);
}

} // namespace zeb
