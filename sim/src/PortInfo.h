// What a port says about itself through GCGetPortInfo: the camera's port and the module
// handles, which are ports too, answer from the same table with their own facts.
#pragma once

#include "InfoValue.h"

#include "ZemGenTL/ZemGenTL.h"

#include <string>

namespace ZemSim {

struct PortFacts {
    std::string id;
    std::string vendor;
    std::string model;
    std::string module;
    std::string version;
    std::string portName;
    bool readable = false;
    bool writable = false;
    bool notAvailable = false;
    bool notImplemented = false;
};

// The answer to `cmd`; NOT_IMPLEMENTED for what ports do not answer here.
GenTL::GC_ERROR PortInfo(const PortFacts& port, GenTL::PORT_INFO_CMD cmd, InfoValue* out);

} // namespace ZemSim
