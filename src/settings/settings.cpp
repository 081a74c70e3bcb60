#include "settings/settings.h"

#include "store/data_dir.h"
#include "store/data_file.h"
#include "store/json_reader.h"
#include "store/json_writer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

namespace zeb {

namespace fs = std::filesystem;

namespace {

template <class E, std::size_t N> using Names = std::array<std::pair<E, const char*>, N>;

constexpr Names<CodeSet, 2> codeset_names{{{CodeSet::Us, "Us"}, {CodeSet::Ita2, "Ita2"}}};
constexpr Names<PttLine, 3> ptt_line_names{
    {{PttLine::Rts, "Rts"}, {PttLine::Dtr, "Dtr"}, {PttLine::Both, "Both"}}};
constexpr Names<TxPort, 3> tx_port_names{
    {{TxPort::Sound, "Sound"}, {TxPort::SoundAndCom, "SoundAndCom"}, {TxPort::Com, "Com"}}};
constexpr Names<FskMethod, 2> fsk_method_names{
    {{FskMethod::Software, "Software"}, {FskMethod::Uart, "Uart"}}};
constexpr Names<FskLine, 3> fsk_line_names{
    {{FskLine::TxD, "TxD"}, {FskLine::Rts, "Rts"}, {FskLine::Dtr, "Dtr"}}};

template <class E, std::size_t N> const char* name_of(const Names<E, N>& names, E e) {
    for (const auto& [value, name] : names) {
        if (value == e) return name;
    }
    return names[0].second;
}

template <class E, std::size_t N> auto enum_reader(const Names<E, N>& names) {
    return [&names](const json_read::Value& v, E& out) {
        if (!v.is_string()) return false;
        const auto& s = v.as_string();
        for (const auto& [value, name] : names) {
            if (s == name) {
                out = value;
                return true;
            }
        }
        return false;
    };
}

void write_demod(JsonWriter& w, const DemodSettings& d) {
    w.begin_object();
    w.key("mark"), w.value(d.mark);
    w.key("shift"), w.value(d.shift);
    w.key("baud"), w.value(d.baud);
    w.key("reverse"), w.value(d.reverse);
    w.key("iir_bw"), w.value(d.iir_bw);
    w.key("smooth_fc"), w.value(d.smooth_fc);
    w.key("bpf"), w.value(d.bpf);
    w.key("bpf_taps"), w.value(d.bpf_taps);
    w.key("bpf_width"), w.value(d.bpf_width);
    w.key("afc"), w.value(d.afc);
    w.key("afc_sweep"), w.value(d.afc_sweep);
    w.key("afc_time"), w.value(d.afc_time);
    w.key("atc"), w.value(d.atc);
    w.key("atc_time"), w.value(d.atc_time);
    w.key("squelch"), w.value(d.squelch);
    w.key("majority"), w.value(d.majority);
    w.key("ignore_frame_error"), w.value(d.ignore_frame_error);
    w.key("limiter"), w.value(d.limiter);
    w.key("stop_bits"), w.value(d.stop_bits);
    w.end_object();
}

void write_macros(JsonWriter& w, const std::vector<Macro>& macros) {
    w.begin_array();
    for (const Macro& m : macros) {
        w.begin_object();
        w.key("label"), w.value(m.label);
        w.key("text"), w.value(m.text);
        w.end_object();
    }
    w.end_array();
}

void write_optional(JsonWriter& w, const std::optional<std::string>& s) {
    if (s) {
        w.value(*s);
    } else {
        w.null();
    }
}

std::string write_settings(const Settings& s, bool indented) {
    JsonWriter w(indented);
    w.begin_object();
    w.key("demod"), write_demod(w, s.demod);
    w.key("codeset"), w.value(name_of(codeset_names, s.codeset));
    w.key("uos"), w.value(s.uos);
    w.key("my_call"), w.value(s.my_call);
    w.key("my_name"), w.value(s.my_name);
    w.key("my_qth"), w.value(s.my_qth);
    w.key("input_device"), write_optional(w, s.input_device);
    w.key("output_device"), write_optional(w, s.output_device);
    w.key("tx_level"), w.value(s.tx_level);
    w.key("diddle"), w.value(s.diddle);
    w.key("ptt_port"), write_optional(w, s.ptt_port);
    w.key("ptt_line"), w.value(name_of(ptt_line_names, s.ptt_line));
    w.key("rev"), w.value(static_cast<std::uint64_t>(s.rev));
    w.key("ptt_invert"), w.value(s.ptt_invert);
    w.key("tx_port"), w.value(name_of(tx_port_names, s.tx_port));
    w.key("fsk_method"), w.value(name_of(fsk_method_names, s.fsk_method));
    w.key("fsk_line"), w.value(name_of(fsk_line_names, s.fsk_line));
    w.key("fsk_invert"), w.value(s.fsk_invert);
    w.key("timestamps"), w.value(s.timestamps);
    w.key("autosave_text"), w.value(s.autosave_text);
    w.key("dark"), w.value(s.dark);
    w.key("dial_khz"), w.value(s.dial_khz);
    w.key("macros"), write_macros(w, s.macros);
    w.key("waterfall_gain"), w.value(s.waterfall_gain);
    w.key("demo_noise"), w.value(s.demo_noise);
    w.key("contest_mode"), w.value(s.contest_mode);
    w.key("contest_name"), w.value(s.contest_name);
    w.key("serial_next"), w.value(static_cast<std::uint64_t>(s.serial_next));
    w.key("serial_digits"), w.value(static_cast<std::uint64_t>(s.serial_digits));
    w.key("contest_macros"), write_macros(w, s.contest_macros);
    w.key("contest_autofill"), w.value(s.contest_autofill);
    if (s.decoder == Decoder::Sensitive) w.key("decoder"), w.value("Sensitive");
    w.end_object();
    return w.take();
}

using json = json_read::Value;

bool read_demod(const json& v, DemodSettings& d) {
    namespace r = json_read;
    if (!v.is_object()) return false;
    // Every key is required here, unlike the outer object.
    auto need = [&v](const char* key, auto& out, auto read) {
        const json* it = v.find(key);
        return it != nullptr && read(*it, out);
    };
    return need("mark", d.mark, r::f64) && need("shift", d.shift, r::f64) &&
           need("baud", d.baud, r::f64) && need("reverse", d.reverse, r::boolean) &&
           need("iir_bw", d.iir_bw, r::f64) && need("smooth_fc", d.smooth_fc, r::f64) &&
           need("bpf", d.bpf, r::boolean) &&
           need("bpf_taps", d.bpf_taps, r::unsigned_int<std::uint64_t>) &&
           need("bpf_width", d.bpf_width, r::f64) && need("afc", d.afc, r::boolean) &&
           need("afc_sweep", d.afc_sweep, r::f64) && need("afc_time", d.afc_time, r::f64) &&
           need("atc", d.atc, r::boolean) && need("atc_time", d.atc_time, r::f64) &&
           need("squelch", d.squelch, r::f64) && need("majority", d.majority, r::boolean) &&
           need("ignore_frame_error", d.ignore_frame_error, r::boolean) &&
           need("limiter", d.limiter, r::boolean) && need("stop_bits", d.stop_bits, r::f64);
}

bool read_macros(const json& v, std::vector<Macro>& out) {
    if (!v.is_array()) return false;
    std::vector<Macro> macros;
    for (const json& m : v.items()) {
        if (!m.is_object()) return false;
        const json* label = m.find("label");
        const json* text = m.find("text");
        if (label == nullptr || text == nullptr) return false;
        Macro macro;
        if (!json_read::text(*label, macro.label) || !json_read::text(*text, macro.text)) return false;
        macros.push_back(std::move(macro));
    }
    out = std::move(macros);
    return true;
}

} // namespace

std::string settings_to_json(const Settings& s) { return write_settings(s, true); }

std::string settings_to_compact_json(const Settings& s) { return write_settings(s, false); }

std::optional<Settings> settings_from_json(std::string_view text) {
    namespace r = json_read;
    const auto doc = r::parse(text);
    if (!doc || !doc->is_object()) return std::nullopt;
    const json& o = *doc;
    Settings s;
    const bool ok =
        r::member(o, "demod", s.demod, read_demod) &&
        r::member(o, "codeset", s.codeset, enum_reader(codeset_names)) &&
        r::member(o, "uos", s.uos, r::boolean) && r::member(o, "my_call", s.my_call, r::text) &&
        r::member(o, "my_name", s.my_name, r::text) && r::member(o, "my_qth", s.my_qth, r::text) &&
        r::member(o, "input_device", s.input_device, r::optional_text) &&
        r::member(o, "output_device", s.output_device, r::optional_text) &&
        r::member(o, "tx_level", s.tx_level, r::f32) && r::member(o, "diddle", s.diddle, r::boolean) &&
        r::member(o, "ptt_port", s.ptt_port, r::optional_text) &&
        r::member(o, "ptt_line", s.ptt_line, enum_reader(ptt_line_names)) &&
        r::member(o, "rev", s.rev, r::unsigned_int<std::uint32_t>) &&
        r::member(o, "ptt_invert", s.ptt_invert, r::boolean) &&
        r::member(o, "tx_port", s.tx_port, enum_reader(tx_port_names)) &&
        r::member(o, "fsk_method", s.fsk_method, enum_reader(fsk_method_names)) &&
        r::member(o, "fsk_line", s.fsk_line, enum_reader(fsk_line_names)) &&
        r::member(o, "fsk_invert", s.fsk_invert, r::boolean) &&
        r::member(o, "timestamps", s.timestamps, r::boolean) &&
        r::member(o, "autosave_text", s.autosave_text, r::boolean) &&
        r::member(o, "dark", s.dark, r::boolean) && r::member(o, "dial_khz", s.dial_khz, r::f64) &&
        r::member(o, "macros", s.macros, read_macros) &&
        r::member(o, "waterfall_gain", s.waterfall_gain, r::f32) &&
        r::member(o, "demo_noise", s.demo_noise, r::f32) &&
        r::member(o, "contest_mode", s.contest_mode, r::boolean) &&
        r::member(o, "contest_name", s.contest_name, r::text) &&
        r::member(o, "serial_next", s.serial_next, r::unsigned_int<std::uint32_t>) &&
        r::member(o, "serial_digits", s.serial_digits, r::unsigned_int<std::uint8_t>) &&
        r::member(o, "contest_macros", s.contest_macros, read_macros) &&
        r::member(o, "contest_autofill", s.contest_autofill, r::boolean) &&
        r::member(o, "decoder", s.decoder, [](const json& v, Decoder& d) {
            d = v.is_string() && v.as_string() == "Sensitive" ? Decoder::Sensitive : Decoder::Standard;
            return true; // a value this build does not know is Standard, not a bad file
        });
    if (!ok) return std::nullopt;
    // Layouts before revision 3 stored keying choices that no longer mean the same.
    if (s.rev < 3) {
        s.ptt_line = PttLine::Rts;
        s.tx_port = TxPort::Sound;
    }
    s.rev = std::max<std::uint32_t>(s.rev, 3);
    return s;
}

Settings load_settings() {
    const fs::path file = data_dir() / "settings.json";
    const FileRead r = read_file(file);
    if (!r.text) {
        if (!r.missing) note_unreadable(file);
        return Settings{};
    }
    std::optional<Settings> s;
    try {
        s = settings_from_json(*r.text);
    } catch (const std::bad_alloc&) {
        s.reset(); // too big to hold in memory: unreadable, not the end of the program
    }
    if (!s) {
        note_unreadable(file);
        return Settings{};
    }
    return std::move(*s);
}

void save_settings(const Settings& s) {
    // Failures are dropped: the next change writes the whole record again.
    (void)replace_data_file(data_dir() / "settings.json", settings_to_json(s));
}

} // namespace zeb
