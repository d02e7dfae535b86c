// Who a simulated camera is: what the scenario sets, an update changes and the state
// directory keeps.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ZemSim {

struct Identity {
    std::string vendor;
    std::string model;
    std::string family;
    std::string deviceVersion;
    std::string firmwareVersion;
    std::string serialNumber;
    std::string userId;
    std::string manufacturerInfo;
    std::array<uint16_t, 3> descriptionVersion{1, 0, 0};
};

} // namespace ZemSim
