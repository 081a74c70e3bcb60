// Opening the capture input from the settings.
#include "app/model/rtty_app.h"

#include <charconv>
#include <string>

namespace zeb {

void RttyApp::open_input() {
    // Release the device before asking for it again: some drivers refuse a
    // second open of the same device.
    std::unique_ptr<CaptureStream>& input = sources.input;
    input.reset();
    if (!platform.audio) {
        // Without an audio host (command-line tool) there is no capture device.
        messages.error(Topic::Input, "Scheda audio non disponibile: nessun ingresso audio");
        return;
    }
    auto opened = platform.audio->open_input(settings.input_device);
    if (!opened) {
        messages.error(Topic::Input, "Scheda audio non disponibile: " + opened.error());
        return;
    }
    input = std::move(opened).value();
    char rate[16];
    auto end = std::to_chars(rate, rate + sizeof rate, input->rate()).ptr;
    messages.set(Topic::Input, "Ingresso: " + input->name() + " (" + std::string(rate, end) + " Hz)");
}

} // namespace zeb
