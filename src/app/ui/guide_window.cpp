// The quick guide window.
#include "app/ui/floating_windows.h"
#include "app/ui/drawing.h"
#include "app/ui/widgets.h"
#include "util/version.h"

#include <string>

namespace zeb {

namespace {

// Draws a floating window of fixed Italian help text, one wrapped paragraph per array entry, with
// the program's version below. Its only lasting state is the open flag, kept in the caller's
// window object. Entries appear in array order and their step numbers are typed by hand, so moving
// one means renumbering. Adjacent literals join until a comma: dropping a comma merges two
// paragraphs.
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
    "7. Contest: metti cty.dat (da country-files.com) e MASTER.SCP nella cartella dei dati (la pagina Contest delle impostazioni dice quale). Accanto al nominativo compare il paese (continente e zona nel suggerimento); sopra la casella, i nominativi noti che contengono quanto scritto.",
    "Nel testo ricevuto i nominativi noti a MASTER.SCP sono sottolineati; in viola i doppi (già collegati su questa banda, in contest nel contest in corso), in verde quelli di un paese non ancora collegato (in contest: non ancora su questa banda).",
    "«Demo» genera un segnale di prova; «Prova in locale» decodifica ciò che trasmetti senza "
    "radio.",
    // Keying the radio: what a newcomer needs before the first transmission.
    "PTT: in «⚙ Impostazioni» → «Trasmissione» scegli la «Porta COM (PTT e FSK)» e la «Linea "
    "PTT» (RTS o DTR) a cui è collegato il PTT della radio.",
    "Il numero della porta COM è in Gestione dispositivi, sotto «Porte (COM e LPT)»: per esempio "
    "«USB Serial Port (COM5)». Senza porta scegli «Nessuno (VOX)» e accendi il VOX della radio.",
};

} // namespace

void ui::guide_window(GuideWindow& win) {
    // A closed guide returns before any window is begun, so there is no End to match on this path.
    if (!win.open) return;
    if (ui::begin_floating("❓ Guida rapida", &win.open, ImVec2(300, 110), 420)) {
        for (const char* text : GUIDE)
            ui::text_wrapped(text);
        ImGui::Spacing();
        // The joined string is a temporary that lives until the call returns, long enough for the
        // string_view parameter that looks into it.
        ui::text_coloured(ImGui::GetStyle().Colors[ImGuiCol_TextDisabled], std::string("ZEB-TTY ") + VERSION);
    }
    // Outside the if on purpose: Dear ImGui wants End for every Begin, even when the window is
    // collapsed and its contents are skipped.
    ImGui::End();
}

} // namespace zeb
