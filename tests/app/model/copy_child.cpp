// Another copy of the program, for the tests of the data folder's claim: an
// RttyApp on fake devices (its data folder from APPDATA, as the real one),
// which prints its status line at start, then for each call sign read from
// standard input saves a QSO with it, changes a setting, lets the autosave
// run, and prints the status line again.
#include "app/model/rtty_app.h"
#include "support/fakes.h"

#include <iostream>
#include <string>

int main() {
    zeb::test::FakePlatform fake;
    zeb::RttyApp app(fake.platform(), zeb::LaunchOptions{});
    std::cout << app.messages.latest() << std::endl;
    for (std::string call; std::getline(std::cin, call);) {
        app.logbook.qso.call = call;
        app.save_qso();
        app.log_saver.wait(); // on disk before the parent looks
        app.settings.my_qth = "QTH " + call;
        fake.clock.advance(4.0);
        app.frame_io(); // its autosave
        std::cout << app.messages.latest() << std::endl;
    }
    return 0;
}
