/*
 * Converts the Settings record to JSON and back, and keeps it in settings.json in the data folder.
 * The field tables tie each member to its key and value type, and settings_fields, which nests the
 * others, drives writing, reading and the key list alike. Loading parses the text, fills a default
 * record from the table and then adjusts records of an older revision. Saving writes the indented
 * form through replace_data_file.
 */
#include "settings/settings.h"

#include "store/data_dir.h"
#include "store/data_file.h"
#include "store/json_fields.h"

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

// Pairs each enumerator with the text that stands for it in the file, so an enumerator can be
// renamed freely while its text stays. N must equal the number of pairs: too small does not
// compile, too large leaves entries with a null text.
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

namespace f = json_fields;
using f::field;
using f::Written;

// The quoted keys are the file format, independent of the member names: changing one makes
// existing files appear to lack that value. As missing keys are refused for this object, an entry
// added in the same form would also turn away files saved before it existed.
constexpr f::Field<DemodSettings> demod_fields[] = {
    field<&DemodSettings::mark, f::F64>("mark"),
    field<&DemodSettings::shift, f::F64>("shift"),
    field<&DemodSettings::baud, f::F64>("baud"),
    field<&DemodSettings::reverse, f::Bool>("reverse"),
    field<&DemodSettings::iir_bw, f::F64>("iir_bw"),
    field<&DemodSettings::smooth_fc, f::F64>("smooth_fc"),
    field<&DemodSettings::bpf, f::Bool>("bpf"),
    field<&DemodSettings::bpf_taps, f::UInt>("bpf_taps"),
    field<&DemodSettings::bpf_width, f::F64>("bpf_width"),
    field<&DemodSettings::afc, f::Bool>("afc"),
    field<&DemodSettings::afc_sweep, f::F64>("afc_sweep"),
    field<&DemodSettings::afc_time, f::F64>("afc_time"),
    field<&DemodSettings::atc, f::Bool>("atc"),
    field<&DemodSettings::atc_time, f::F64>("atc_time"),
    field<&DemodSettings::squelch, f::F64>("squelch"),
    field<&DemodSettings::majority, f::Bool>("majority"),
    field<&DemodSettings::ignore_frame_error, f::Bool>("ignore_frame_error"),
    field<&DemodSettings::limiter, f::Bool>("limiter"),
    field<&DemodSettings::stop_bits, f::F64>("stop_bits"),
};

// Both keys are required, so one macro without its label or text makes the whole settings file
// unacceptable.
constexpr f::Field<Macro> macro_fields[] = {
    field<&Macro::label, f::Text>("label"),
    field<&Macro::text, f::Text>("text"),
};

// This table and the next are read through LenientEnum, unlike the enum tables above. A file that
// holds a name added later therefore still loads in a build that lacks it.
constexpr Names<Decoder, 2> decoder_names{{{Decoder::Standard, "Standard"}, {Decoder::Sensitive, "Sensitive"}}};
constexpr Names<ExchangeKind, 5> exchange_names{{{ExchangeKind::Serial, "Serial"},
                                                 {ExchangeKind::Zone, "Zone"},
                                                 {ExchangeKind::ZoneState, "ZoneState"},
                                                 {ExchangeKind::StateOrSerial, "StateOrSerial"},
                                                 {ExchangeKind::Free, "Free"}}};

// Only the lines set are written, the object only when one is.
constexpr f::Field<CabrilloHeader> cabrillo_fields[] = {
    field<&CabrilloHeader::category_operator, f::Text>("category_operator", Written::UnlessDefault),
    field<&CabrilloHeader::category_assisted, f::Text>("category_assisted", Written::UnlessDefault),
    field<&CabrilloHeader::category_band, f::Text>("category_band", Written::UnlessDefault),
    field<&CabrilloHeader::category_power, f::Text>("category_power", Written::UnlessDefault),
    field<&CabrilloHeader::category_station, f::Text>("category_station", Written::UnlessDefault),
    field<&CabrilloHeader::category_transmitter, f::Text>("category_transmitter", Written::UnlessDefault),
    field<&CabrilloHeader::club, f::Text>("club", Written::UnlessDefault),
    field<&CabrilloHeader::name, f::Text>("name", Written::UnlessDefault),
    field<&CabrilloHeader::address, f::Text>("address", Written::UnlessDefault),
    field<&CabrilloHeader::email, f::Text>("email", Written::UnlessDefault),
    field<&CabrilloHeader::operators, f::Text>("operators", Written::UnlessDefault),
    field<&CabrilloHeader::soapbox, f::Text>("soapbox", Written::UnlessDefault),
};

// Every key of a demod object and of a macro is required; the file's own
// keys are not. New keys go at the end, written only when not default.
using Demod = f::Object<demod_fields, f::Missing::Refuse>;
using Macros = f::List<f::Object<macro_fields, f::Missing::Refuse>>;

// From `decoder` on, every entry is written only when it differs from the default, and reading
// leaves an absent key at the default, so the two agree. The price is that changing the default of
// such a member also changes what existing files without the key mean. The entries before
// `decoder` carry no such mark.
constexpr f::Field<Settings> settings_fields[] = {
    field<&Settings::demod, Demod>("demod"),
    field<&Settings::codeset, f::Enum<codeset_names>>("codeset"),
    field<&Settings::uos, f::Bool>("uos"),
    field<&Settings::my_call, f::Text>("my_call"),
    field<&Settings::my_name, f::Text>("my_name"),
    field<&Settings::my_qth, f::Text>("my_qth"),
    field<&Settings::input_device, f::OptionalText>("input_device"),
    field<&Settings::output_device, f::OptionalText>("output_device"),
    field<&Settings::tx_level, f::F32>("tx_level"),
    field<&Settings::diddle, f::Bool>("diddle"),
    field<&Settings::ptt_port, f::OptionalText>("ptt_port"),
    field<&Settings::ptt_line, f::Enum<ptt_line_names>>("ptt_line"),
    field<&Settings::rev, f::UInt>("rev"),
    field<&Settings::ptt_invert, f::Bool>("ptt_invert"),
    field<&Settings::tx_port, f::Enum<tx_port_names>>("tx_port"),
    field<&Settings::fsk_method, f::Enum<fsk_method_names>>("fsk_method"),
    field<&Settings::fsk_line, f::Enum<fsk_line_names>>("fsk_line"),
    field<&Settings::fsk_invert, f::Bool>("fsk_invert"),
    field<&Settings::timestamps, f::Bool>("timestamps"),
    field<&Settings::autosave_text, f::Bool>("autosave_text"),
    field<&Settings::dark, f::Bool>("dark"),
    field<&Settings::dial_khz, f::F64>("dial_khz"),
    field<&Settings::macros, Macros>("macros"),
    field<&Settings::waterfall_gain, f::F32>("waterfall_gain"),
    field<&Settings::demo_noise, f::F32>("demo_noise"),
    field<&Settings::contest_mode, f::Bool>("contest_mode"),
    field<&Settings::contest_name, f::Text>("contest_name"),
    field<&Settings::serial_next, f::UInt>("serial_next"),
    field<&Settings::serial_digits, f::UInt>("serial_digits"),
    field<&Settings::contest_macros, Macros>("contest_macros"),
    field<&Settings::contest_autofill, f::Bool>("contest_autofill"),
    // A value this build does not know is Standard, not a bad file.
    field<&Settings::decoder, f::LenientEnum<decoder_names>>("decoder", Written::UnlessDefault),
    field<&Settings::rig_model, f::UInt>("rig_model", Written::UnlessDefault),
    field<&Settings::rig_port, f::Text>("rig_port", Written::UnlessDefault),
    field<&Settings::rig_baud, f::UInt>("rig_baud", Written::UnlessDefault),
    field<&Settings::ptt_via_rig, f::Bool>("ptt_via_rig", Written::UnlessDefault),
    field<&Settings::udp_enabled, f::Bool>("udp_enabled", Written::UnlessDefault),
    field<&Settings::udp_address, f::Text>("udp_address", Written::UnlessDefault),
    field<&Settings::udp_ttl, f::UInt>("udp_ttl", Written::UnlessDefault),
    field<&Settings::rig_flip_sideband, f::Bool>("rig_flip_sideband", Written::UnlessDefault),
    field<&Settings::band_decoder, f::Bool>("band_decoder", Written::UnlessDefault),
    field<&Settings::spot_server, f::Bool>("spot_server", Written::UnlessDefault),
    field<&Settings::spot_port, f::UInt>("spot_port", Written::UnlessDefault),
    // An exchange this build does not know is Serial, not a bad file.
    field<&Settings::contest_exchange, f::LenientEnum<exchange_names>>("contest_exchange", Written::UnlessDefault),
    field<&Settings::my_exchange, f::Text>("my_exchange", Written::UnlessDefault),
    field<&Settings::cabrillo, f::Object<cabrillo_fields>>("cabrillo", Written::UnlessDefault),
    field<&Settings::waterfall_height, f::F32>("waterfall_height", Written::UnlessDefault),
    field<&Settings::text_size, f::F32>("text_size", Written::UnlessDefault),
};

// The one writer behind both public forms, so they can differ in layout but not in keys or values.
std::string write_settings(const Settings& s, bool indented) {
    JsonWriter w(indented);
    f::write_object<Settings>(w, s, settings_fields);
    return w.take();
}

} // namespace

// The form that save_settings puts on disk.
std::string settings_to_json(const Settings& s) { return write_settings(s, true); }

std::string settings_to_compact_json(const Settings& s) { return write_settings(s, false); }

// Taken from the table used for reading and writing, so the list follows any key added there.
std::vector<json_fields::Key> settings_keys() { return json_fields::keys<Settings>(settings_fields); }

// Gives either a complete record or nothing: a syntax error, a repeated key or a refused field
// rejects the whole text, and the caller never sees a half-filled record.
std::optional<Settings> settings_from_json(std::string_view text) {
    const auto doc = json_read::parse(text);
    if (!doc) return std::nullopt;
    // Starts from the defaults, because Missing::Keep below leaves a member untouched when its key
    // is absent. A file that holds only "my_call" is thus valid and changes only that member.
    Settings s;
    const bool ok = json_fields::read_object<Settings>(*doc, s, settings_fields, json_fields::Missing::Keep);
    if (!ok) return std::nullopt;
    // Layouts before revision 3 stored keying choices that no longer mean the same.
    if (s.rev < 3) {
        // A revision 2 file with tx_port "Com" and ptt_line "Dtr" loads as Sound and Rts, while
        // its other values stay as read. This has to come before the revision is raised below, or
        // the test above would never hold.
        s.ptt_line = PttLine::Rts;
        s.tx_port = TxPort::Sound;
    }
    // Raises 2 to 3 but leaves 5 at 5, so a file from a later revision keeps its number. Once the
    // raised number is saved, the reset above no longer applies and the operator's new keying
    // choices survive the next load.
    s.rev = std::max<std::uint32_t>(s.rev, 3);
    return s;
}

// Always returns a usable record, so callers have no error to handle.
Settings load_settings() {
    auto s = load_data_file<Settings>(data_dir() / "settings.json", settings_from_json);
    // No record from load_data_file means a default one.
    return s ? std::move(*s) : Settings{};
}

// Going through replace_data_file means a settings.json noted as unreadable is renamed aside
// first, instead of being lost under the new record. If that move fails, nothing is written and
// the old file stays where it is.
void save_settings(const Settings& s) {
    // Failures are dropped: the next change writes the whole record again.
    (void)replace_data_file(data_dir() / "settings.json", settings_to_json(s));
}

} // namespace zeb
