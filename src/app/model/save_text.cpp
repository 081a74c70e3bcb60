// "💾 Salva il testo ricevuto…": every line of the view, not only the shown ones.
#include "app/model/rtty_app.h"
#include "app/model/word_rules.h"
#include "platform/ports/stdio_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zeb {

void RttyApp::save_text() {
    if (!platform.dialogs) return;
    report(platform.dialogs->save_file(FileFilter{"Testo", {"txt"}}, "ricevuto.txt",
                                       [this](std::optional<std::filesystem::path> path) {
                                           if (path) write_text(*path);
                                       }));
}

void RttyApp::write_text(const std::filesystem::path& path) {
    const std::string text = all_text(rx_text.lines);
    // A lost save must not pass for a done one: report what went wrong.
    std::FILE* f = platform::open_file(path, true);
    if (!f) {
        messages.error(Topic::Action, "Impossibile salvare il testo: " + std::string(std::strerror(errno)));
        return;
    }
    errno = 0;
    const std::size_t written = std::fwrite(text.data(), 1, text.size(), f);
    int err = (written == text.size()) ? 0 : (errno ? errno : EIO);
    if (std::fclose(f) != 0 && err == 0) err = errno ? errno : EIO;
    if (err != 0) messages.error(Topic::Action, "Impossibile salvare il testo: " + std::string(std::strerror(err)));
}

} // namespace zeb
