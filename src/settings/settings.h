#pragma once
// The persisted settings record, its defaults and settings.json.
#include "dsp/baudot.h"
#include "dsp/demod_settings.h"
#include "ptt/keying.h"
#include "store/data_dir.h" // data_dir, for this header's users
#include "store/json_fields.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zeb {

struct Macro {
    std::string label;
    std::string text;
    bool operator==(const Macro&) const = default;
};

std::vector<Macro> default_macros();
std::vector<Macro> default_contest_macros();

// Which detector receives: the standard one or the weak-signal one.
enum class Decoder { Standard, Sensitive };

// What a contest exchanges besides the report (the contest library reads it).
enum class ExchangeKind { Serial, Zone, ZoneState, StateOrSerial, Free };

// The Cabrillo header lines a contest's log checker asks for; empty: not written.
struct CabrilloHeader {
    std::string category_operator;
    std::string category_assisted;
    std::string category_band;
    std::string category_power;
    std::string category_station;
    std::string category_transmitter;
    std::string club;
    std::string name;
    std::string address; // one ADDRESS line for each of its lines
    std::string email;
    std::string operators;
    std::string soapbox; // one SOAPBOX line for each of its lines
    bool operator==(const CabrilloHeader&) const = default;
};

struct Settings {
    DemodSettings demod;
    CodeSet codeset = CodeSet::Us;
    bool uos = true;
    std::string my_call = "N0CALL";
    std::string my_name = "OP";
    std::string my_qth = "ITALIA";
    std::optional<std::string> input_device;
    std::optional<std::string> output_device;
    float tx_level = 0.5f;
    bool diddle = true;
    std::optional<std::string> ptt_port;
    PttLine ptt_line = PttLine::Rts;
    std::uint32_t rev = 3;
    bool ptt_invert = false;
    TxPort tx_port = TxPort::Sound;
    FskMethod fsk_method = FskMethod::Software;
    FskLine fsk_line = FskLine::TxD;
    bool fsk_invert = false;
    bool timestamps = true;
    bool autosave_text = false;
    bool dark = true;
    double dial_khz = 14080.0;
    std::vector<Macro> macros = default_macros();
    float waterfall_gain = 0.0f;
    float demo_noise = 0.25f;
    bool contest_mode = false;
    std::string contest_name = "CONTEST";
    std::uint32_t serial_next = 1;
    std::uint8_t serial_digits = 3;
    std::vector<Macro> contest_macros = default_contest_macros();
    bool contest_autofill = true;
    // Written last, and only when not Standard, so that a default file stays
    // as it was; a missing or unknown value reads as Standard.
    Decoder decoder = Decoder::Standard;
    // The radio through Hamlib and the logger link; each written only when
    // not its default, after `decoder`.
    std::uint32_t rig_model = 0; // Hamlib's model number; 0 = no radio
    std::string rig_port;        // a serial device, or host:port for network models
    std::uint32_t rig_baud = 0;  // 0 = the model's own speed
    bool ptt_via_rig = false;
    bool udp_enabled = false;
    std::string udp_address = "127.0.0.1:2237";
    std::uint32_t udp_ttl = 1;
    // Tuning from the waterfall moves the VFO the other way (a radio whose
    // sidebands read the other way round).
    bool rig_flip_sideband = false;
    // Each written after the others, only when not its default.
    bool band_decoder = false; // every station in the passband decoded beside the main receiver
    bool spot_server = false;  // spots of the band decoder's calls for loggers, telnet on 127.0.0.1
    std::uint16_t spot_port = 7300;
    // The contest's exchange, the own one ("15", "15 DX", "MI"; empty in
    // StateOrSerial: the serial) and the Cabrillo header; each written only
    // when not its default.
    ExchangeKind contest_exchange = ExchangeKind::Serial;
    std::string my_exchange;
    CabrilloHeader cabrillo;
    // The receive area: the waterfall's height in points (its splitter) and
    // the received text's size in points; each written only when not its default.
    float waterfall_height = 258.0f;
    float text_size = 15.0f;
};

std::string settings_to_json(const Settings& s);         // indented file form
std::string settings_to_compact_json(const Settings& s); // autosave comparison form
// Parses the file text; nullopt when the file must be rejected.
std::optional<Settings> settings_from_json(std::string_view text);
// The top-level keys of settings.json in the order they are written.
std::vector<json_fields::Key> settings_keys();

Settings load_settings();
void save_settings(const Settings& s);

} // namespace zeb
