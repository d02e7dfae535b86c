// The GenICam description a camera keeps in its register space: the bytes, where they
// lie, and what the URL information tells about them.
#pragma once

#include "Scenario.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ZemSim {

constexpr uint64_t kDescriptionAddress = 0x100000;
constexpr uint64_t kDescriptionMaxSize = 0x100000;

struct Description {
    std::vector<uint8_t> bytes;
    std::string fileName; // e.g. "Zemtec_ZemSimCamera_1_0_0.zip"
    std::array<int32_t, 3> fileVersion{0, 0, 0};
    std::array<int32_t, 2> schemaVersion{1, 1};
    std::array<uint8_t, 20> sha1{};
    bool zipped = false;
};

// Builds the description a camera serves: the scenario's own file as it is, or the
// built-in one with the file version and the FileAccessBuffer length filled in,
// zipped when asked. Throws std::runtime_error when a file cannot be read.
Description BuildDescription(const DescriptionOptions& options,
                             const std::array<uint16_t, 3>& fileVersion, uint32_t fileBufferLength);

// "Local:<name>;<address>;<length>?SchemaVersion=a.b.c", address and length in hex.
std::string LocalUrl(const Description& d, bool withLength);

} // namespace ZemSim
