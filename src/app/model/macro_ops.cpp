// Running a macro: variables, then the control tags <TX>, <RX> and <LOG>.
#include "app/model/rtty_app.h"

#include "settings/macros.h"
#include "log/calls.h"
#include "util/strings.h"

namespace zeb {

const std::vector<Macro>& RttyApp::active_macros() const {
    return settings.contest_mode ? settings.contest_macros : settings.macros;
}

std::string RttyApp::expand_macro(const std::string& text) const {
    // One reading of the clock for both <UTC> and <DATE>.
    const auto now = platform.clock ? platform.clock->utc_now() : std::chrono::system_clock::now();
    MacroValues v;
    v.my_call = settings.my_call;
    v.my_name = settings.my_name;
    v.my_qth = settings.my_qth;
    v.call = logbook.qso.call;
    v.name = logbook.qso.name;
    v.rst = logbook.qso.rst_sent;
    v.rnr = logbook.qso.srx;
    v.nr = format_serial(settings.serial_next, settings.serial_digits);
    v.contest = settings.contest_name;
    v.utc = format_utc(now, "%H%M");
    v.date = format_utc(now, "%Y-%m-%d");
    return expand_variables(text, v);
}

void RttyApp::run_macro(std::size_t index) {
    const std::vector<Macro>& list = active_macros();
    if (index >= list.size()) return;
    std::string text = expand_macro(list[index].text);
    const ControlTags tags = take_control_tags(text);

    // Expanded already, so <CALL> and <NR> above are those of the QSO logged here.
    if (tags.log) save_qso();
    if (tags.tx && !tx.transmitting) start_tx();

    // A failed start leaves the text in the box rather than losing it.
    if (tx.transmitting) {
        for (std::size_t pos = 0; pos < text.size();) tx.tx_queue.push_back(utf8_next(text, pos));
        if (tags.rx) tx.rx_when_done = true;
    } else {
        tx.tx_text += text;
    }
}

} // namespace zeb
