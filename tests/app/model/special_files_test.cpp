// FIFOs and devices where the program reads or writes by name: the window
// comes up and the operations answer at once, with a message, and leave
// them as they were. A test that blocked would hang: the guard ends it.
#include "app/app_env.h"
#include "app/model/file_actions.h"

#ifndef _WIN32
#include <sys/stat.h>

using namespace zeb;
namespace fs = std::filesystem;

namespace {

class SpecialFiles : public test::AppTest {};

bool names_a_fifo(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

void make_fifo(const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0) << p; }

// What the folder holds besides `name`, starting with `name`.
std::vector<fs::path> beside(const fs::path& dir, const std::string& name) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n != name && n.rfind(name, 0) == 0) out.push_back(e.path());
    }
    return out;
}

} // namespace

// A FIFO as log.json or settings.json, or log.json linked to an endless
// device: the program starts on an empty log and the defaults, and the
// first save keeps the odd entry aside, as it keeps any unreadable file.
TEST_F(SpecialFiles, DataFilesThatAreNotFilesCountAsUnreadable) {
    const test::HangGuard guard(60);
    for (const char* name : {"log.json", "settings.json"}) {
        for (bool link_to_zero : {false, true}) {
            fs::remove_all(data.dir());
            fs::create_directories(data.dir());
            const fs::path file = data.dir() / name;
            if (link_to_zero) fs::create_symlink("/dev/zero", file);
            else make_fifo(file);
            RttyApp& a = make();
            EXPECT_TRUE(a.logbook.log.empty()) << name;
            EXPECT_EQ(a.settings.my_call, Settings{}.my_call) << name;
            a.logbook.qso.call = "IK1ABC";
            a.save_qso();
            a.log_saver.wait();
            a.settings.my_call = "IK1ABC";
            save_settings(a.settings);
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file))) << name;
            const auto aside = beside(data.dir(), std::string(name) + ".illeggibile-");
            ASSERT_EQ(aside.size(), 1u) << name;
            if (link_to_zero) EXPECT_TRUE(fs::is_symlink(fs::symlink_status(aside[0])));
            else EXPECT_TRUE(names_a_fifo(aside[0]));
            app.reset();
        }
    }
}

// The files the operator names in a save dialog.
TEST_F(SpecialFiles, ChosenFilesThatAreNotFilesAreRefused) {
    const test::HangGuard guard(60);
    const fs::path fifo = data.base.path / "uscita";
    make_fifo(fifo);
    RttyApp& a = make();
    a.logbook.log = {test::logged("QQ2ABC", 14080, "CONTEST")};
    struct Case {
        const char* what;
        void (*run)(RttyApp&);
        Topic topic;
        const char* text;
    };
    const Case cases[] = {
        {"ADIF", [](RttyApp& r) { export_adif(r.logbook, r.settings, r.platform, r.messages); }, Topic::Action, "Errore: non è un file regolare"},
        {"Cabrillo", [](RttyApp& r) { export_cabrillo(r.logbook, r.settings, r.platform, r.messages); }, Topic::Action, "Errore: non è un file regolare"},
        {"testo", [](RttyApp& r) { save_text(r.rx_text, r.platform, r.messages); }, Topic::Action,
         "Impossibile salvare il testo: non è un file regolare"},
        {"registrazione", [](RttyApp& r) { toggle_record(r.sources, r.platform, r.messages); }, Topic::Recording,
         "Impossibile registrare: non è un file regolare"},
    };
    for (const Case& c : cases) {
        fake.dialogs.replies.push_back(fifo);
        c.run(a);
        EXPECT_EQ(a.messages.text(c.topic), c.text) << c.what;
        EXPECT_TRUE(names_a_fifo(fifo)) << c.what;
    }
    EXPECT_FALSE(a.sources.recorder);
}
#endif
