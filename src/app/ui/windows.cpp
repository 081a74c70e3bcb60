// The floating windows: settings, log and the quick guide.
#include "app/model/rtty_app.h"
#include "app/ui/common.h"

#include <algorithm>

namespace zeb {

namespace {

// Begins a floating window in the window background colour; `open` is the
// flag the title-bar close button clears.
bool begin_floating(const char* title, bool* open, ImVec2 first_pos, float width) {
    ImGui::SetNextWindowPos(first_pos, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(width, 0), ImGuiCond_FirstUseEver); // height from contents
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImGui::GetStyleColorVec4(ImGuiCol_PopupBg));
    const bool visible = ImGui::Begin(title, open, ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleColor();
    return visible;
}

// Each array entry is one paragraph. Adjacent literals without a comma join into a single entry,
// so a comma dropped between steps would merge them.
constexpr const char* GUIDE[] = {
    "1. Collega l'uscita audio della radio all'ingresso della scheda audio e scegli «Scheda "
    "audio».",
    "2. Nella cascata, clicca sul tono più basso del segnale RTTY (Mark): le righe M e S devono "
    "stare "
    "sulle due tracce. Il clic destro mette lì lo Space.",
    "3. Oppure premi «Trova segnale automaticamente». L'AFC segue i piccoli spostamenti.",
    "4. Se il testo è confuso prova REV (inverte i toni) o un altro shift o velocità.",
    "5. Per trasmettere scrivi nella casella in basso e premi Invio, oppure usa le macro F1–F8. "
    "Esc "
    "ferma la trasmissione.",
    "6. I nominativi riconosciuti appaiono in giallo: cliccali per compilare il QSO, poi «Salva "
    "QSO». "
    "Il registro si esporta in ADIF.",
    "«Demo» genera un segnale di prova; «Prova in locale» decodifica ciò che trasmetti senza "
    "radio.",
};

} // namespace

void SettingsWindow::draw(RttyApp&) {
    if (!open) return;
    const float display_h = ImGui::GetIO().DisplaySize.y;
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0),
                                        ImVec2(FLT_MAX, std::max(display_h - 90.0f, 250.0f)));
    if (begin_floating("⚙ Impostazioni", &open, ImVec2(220, 70), 500)) {
        // The settings pages come here, with the settings window.
    }
    ImGui::End();
}

void LogWindow::draw(RttyApp&) {
    if (!open) return;
    if (begin_floating("📒 Registro QSO", &open, ImVec2(260, 90), 640)) {
        // The log table comes here, with the log window.
    }
    ImGui::End();
}

void GuideWindow::draw() {
    if (!open) return;
    if (begin_floating("❓ Guida rapida", &open, ImVec2(300, 110), 420)) {
        for (const char* text : GUIDE)
            ui::text_wrapped(text);
    }
    ImGui::End();
}

} // namespace zeb
