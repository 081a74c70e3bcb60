// Radios through Hamlib.
#include "radio/rig.h"

#include <hamlib/rig.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <tuple>

namespace zeb {
namespace {

// Hamlib's own texts are English; the operator reads Italian. A code this
// table does not know (a newer Hamlib) keeps Hamlib's text.
std::string hamlib_text(int code) {
    // Hamlib calls return errors as negative numbers while the constants are positive, so the sign
    // is folded away before matching.
    switch (code < 0 ? -code : code) {
    case RIG_EINVAL: return "parametro non valido";
    case RIG_ECONF: return "configurazione della porta non valida";
    case RIG_ENOMEM: return "memoria insufficiente";
    case RIG_ENIMPL: return "funzione non ancora realizzata per questa radio";
    case RIG_ETIMEOUT: return "tempo di risposta scaduto";
    case RIG_EIO: return "errore di comunicazione, porta non aperta o interrotta";
    case RIG_EINTERNAL: return "errore interno di Hamlib";
    case RIG_EPROTO: return "errore di protocollo";
    case RIG_ERJCTED: return "comando rifiutato dalla radio";
    case RIG_ETRUNC: return "comando eseguito, valore troncato";
    case RIG_ENAVAIL: return "funzione non disponibile su questa radio";
    case RIG_ENTARGET: return "VFO non selezionabile";
    case RIG_BUSERROR: return "errore sul bus";
    case RIG_BUSBUSY: return "collisione sul bus";
    case RIG_EARG: return "argomento non valido";
    case RIG_EVFO: return "VFO non valido";
    case RIG_EDOM: return "valore fuori intervallo";
    case RIG_EDEPRECATED: return "funzione non più supportata";
    case RIG_ESECURITY: return "accesso negato dalla radio";
    case RIG_EPOWER: return "radio spenta";
    default: break;
    }
    // The text ends up inside a longer one-line message, hence the trimming of trailing newlines
    // and spaces below. A null text gets a fallback.
    const char* t = rigerror2(code);
    std::string s = t ? t : "errore sconosciuto";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return "Hamlib: " + s;
}

// Hamlib keeps its model tables and backends in globals: one caller at a time
// of what touches them (opening, closing, the model list).
using HamlibLock = std::shared_ptr<std::mutex>;

// Owns one opened Hamlib handle and closes it on destruction, which is why it cannot be copied.
// Readings and commands run without the shared lock; closing takes it.
class HamlibRig final : public Rig {
public:
    // Takes over a handle that rig_open has already accepted. Sharing the mutex by pointer lets a
    // rig outlive the driver that made it and still lock while closing.
    HamlibRig(RIG* rig, HamlibLock lock) : rig_(rig), lock_(std::move(lock)) {}
    HamlibRig(const HamlibRig&) = delete;
    HamlibRig& operator=(const HamlibRig&) = delete;
    ~HamlibRig() override {
        std::lock_guard lock(*lock_);
        // Close must precede cleanup, since cleanup frees the handle.
        rig_close(rig_);
        rig_cleanup(rig_);
    }

    Result<double> frequency() override {
        freq_t f = 0;
        if (const int rc = rig_get_freq(rig_, RIG_VFO_CURR, &f); rc != RIG_OK) return Error{hamlib_text(rc)};
        return static_cast<double>(f);
    }
    Result<std::string> mode() override {
        rmode_t m = RIG_MODE_NONE;
        // The call wants somewhere to put the passband width; it is not used further.
        pbwidth_t width = 0;
        if (const int rc = rig_get_mode(rig_, RIG_VFO_CURR, &m, &width); rc != RIG_OK) return Error{hamlib_text(rc)};
        const char* name = rig_strrmode(m);
        // A mode Hamlib has no name for yields an empty string, not an error.
        return std::string(name ? name : "");
    }
    // The setters report success as an empty string and failure as a text for the operator.
    std::string set_ptt(bool on) override {
        const int rc = rig_set_ptt(rig_, RIG_VFO_CURR, on ? RIG_PTT_ON : RIG_PTT_OFF);
        return rc == RIG_OK ? std::string() : hamlib_text(rc);
    }
    std::string set_frequency(double hz) override {
        const int rc = rig_set_freq(rig_, RIG_VFO_CURR, static_cast<freq_t>(hz));
        return rc == RIG_OK ? std::string() : hamlib_text(rc);
    }

private:
    RIG* rig_;
    HamlibLock lock_;
};

class HamlibDriver final : public RigDriver {
public:
    HamlibDriver() {
        std::lock_guard lock(*m_);
        // The debug level is global to Hamlib, so this silences its own output for the whole
        // process.
        rig_set_debug(RIG_DEBUG_NONE);
    }

    // Builds a handle, applies the settings, then opens it; the settings have to be in place
    // before rig_open uses the port. The lock is held throughout, so a slow open also holds up the
    // closing of another rig and the model list.
    Result<std::unique_ptr<Rig>> open(const RigConfig& config) override {
        std::lock_guard lock(*m_);
        RIG* rig = rig_init(static_cast<rig_model_t>(config.model));
        if (!rig) return Error{"modello " + std::to_string(config.model) + " sconosciuto a Hamlib"};
        std::string why = configure(rig, config);
        if (why.empty()) {
            if (const int rc = rig_open(rig); rc != RIG_OK) why = hamlib_text(rc);
        }
        if (!why.empty()) {
            // The handle was never successfully opened, so it is freed without a close.
            rig_cleanup(rig);
            return Error{why};
        }
        return std::unique_ptr<Rig>(std::make_unique<HamlibRig>(rig, m_));
    }

    std::vector<RigModel> models() override {
        std::lock_guard lock(*m_);
        // The listing visits only backends already loaded, so they are loaded first.
        rig_load_all_backends();
        std::vector<RigModel> list;
        rig_list_foreach(&add_model, &list);
        std::sort(list.begin(), list.end(), [](const RigModel& a, const RigModel& b) {
            // Model ids break ties between equal names, which keeps the order the same from call
            // to call.
            return std::tie(a.maker, a.model, a.id) < std::tie(b.maker, b.model, b.id);
        });
        return list;
    }

private:
    // Returns an empty text on success, or the first error. An empty port or a baud of 0 leaves
    // Hamlib's own default in force, and the speed is passed on only for models that use a serial
    // port.
    static std::string configure(RIG* rig, const RigConfig& config) {
        if (!config.port.empty()) {
            if (const int rc = rig_set_conf(rig, rig_token_lookup(rig, "rig_pathname"), config.port.c_str()); rc != RIG_OK)
                return hamlib_text(rc);
        }
        if (config.baud != 0 && rig->caps->port_type == RIG_PORT_SERIAL) {
            const std::string baud = std::to_string(config.baud);
            if (const int rc = rig_set_conf(rig, rig_token_lookup(rig, "serial_speed"), baud.c_str()); rc != RIG_OK)
                return hamlib_text(rc);
        }
        return {};
    }
    // Called back by rig_list_foreach for one model at a time; data is the vector that models
    // passed in, still under its lock. Null names become empty strings.
    static int add_model(const rig_caps* caps, rig_ptr_t data) {
        auto& list = *static_cast<std::vector<RigModel>*>(data);
        list.push_back({static_cast<unsigned>(caps->rig_model), caps->mfg_name ? caps->mfg_name : "",
                        caps->model_name ? caps->model_name : ""});
        return 1; // go on
    }

    // Handed to each rig this driver opens, so opening, listing and closing all exclude one
    // another.
    HamlibLock m_ = std::make_shared<std::mutex>();
};

} // namespace

std::unique_ptr<RigDriver> make_hamlib_driver() { return std::make_unique<HamlibDriver>(); }

} // namespace zeb
