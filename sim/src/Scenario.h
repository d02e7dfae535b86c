// What the simulation consists of: interfaces, the cameras on them, their identities,
// description variants, link timing and faults. Read from JSON (README.md describes the
// format); the built-in default is scenarios/default.json.
#pragma once

#include "Faults.h"
#include "Identity.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ZemSim {

struct DescriptionOptions {
    bool zipped = false;
    bool versionInfo = true; // URL info answers the file version
    bool hashInfo = true;    // URL info answers the SHA-1
    std::string file;        // a description of the scenario's own (served as it is)
    std::array<uint16_t, 3> fileVersion{1, 0, 0};
};

struct DeviceConfig {
    std::string id;
    bool empty = false; // a slot with nothing connected
    Identity identity;
    DescriptionOptions description;
    uint32_t fileBufferLength = 1024; // length of the FileAccessBuffer register
    uint32_t resetDowntimeMs = 300;
    uint64_t latencyUs = 0;
    uint64_t bytesPerSecond = 0; // 0 = unlimited
    Faults faults;
};

struct InterfaceConfig {
    std::string id;
    std::string displayName;
    Faults faults;
    std::vector<DeviceConfig> devices;
};

struct Scenario {
    Faults faults;
    std::vector<InterfaceConfig> interfaces;
};

// Parses scenario JSON; relative description file names are resolved against baseDir.
bool ParseScenario(const std::string& json, const std::string& baseDir, Scenario* scenario,
                   std::string* error);

// The built-in scenario: two interfaces, a few cameras and one empty slot.
Scenario DefaultScenario();

} // namespace ZemSim
