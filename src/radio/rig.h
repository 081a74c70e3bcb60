#pragma once
// One radio under computer control, behind an interface so that the link's
// worker runs against a test double as well as against Hamlib.
#include "util/result.h"

#include <memory>
#include <string>
#include <vector>

namespace zeb {

struct RigConfig {
    unsigned model = 0;  // Hamlib's model number; 0 = no radio
    std::string port;    // a serial device, or host:port for network models
    unsigned baud = 0;   // 0 = the model's own speed
};

struct RigModel {
    unsigned id = 0;
    std::string maker;
    std::string model;
};

// An open radio. Every call may wait on the radio (up to its timeouts), so
// only the link's worker thread calls them. Errors are Hamlib's own text.
class Rig {
public:
    virtual ~Rig() = default;
    virtual Result<double> frequency() = 0; // Hz
    virtual Result<std::string> mode() = 0; // Hamlib's name: USB, PKTLSB, RTTYR, FM...
    virtual std::string set_ptt(bool on) = 0;     // empty when done
    virtual std::string set_frequency(double hz) = 0;
};

class RigDriver {
public:
    virtual ~RigDriver() = default;
    virtual Result<std::unique_ptr<Rig>> open(const RigConfig& config) = 0;
    // Every model the driver knows, by maker and then model name.
    virtual std::vector<RigModel> models() = 0;
};

// Hamlib: its own messages to the standard error stream are switched off.
std::unique_ptr<RigDriver> make_hamlib_driver();

} // namespace zeb
