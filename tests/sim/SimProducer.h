// Test access to the simulated producer's raw GenTL functions: the test rig's producer
// (dlopen, the ZemSim_ controls) with every GenTL entry point bound by name, the two-step
// queries and the module walk that every test needs.
#pragma once

#include "ZemGenTL/ZemGenTL.h"
#include "sim_producer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace simtest {

using namespace GenTL;

// The producer with its controls and the 64 entry points (null when it does not export one).
struct Producer : zemtest::SimProducer {
#define ZEM_SLOT(name) P##name name = nullptr;
    ZEM_GENTL_ENTRY_POINTS(ZEM_SLOT)
#undef ZEM_SLOT

    explicit Producer(const std::string& path = zemtest::SimPath());
};

// Two-step queries; the result code of the failing step, or 0 with the value.
GC_ERROR QueryText(const std::function<GC_ERROR(INFO_DATATYPE*, void*, size_t*)>& fn,
                   std::string* out);
GC_ERROR QueryBytes(const std::function<GC_ERROR(INFO_DATATYPE*, void*, size_t*)>& fn,
                    INFO_DATATYPE* type, std::vector<uint8_t>* out);

// A producer loaded and initialised with a scenario (null = built-in), its system
// module open and its interface list read. Closes everything at the end.
class SimTest : public ::testing::Test {
public:
    void SetUp() override { Start(nullptr); }
    void TearDown() override;

    // (Re)starts with the scenario JSON; expects success.
    void Start(const char* scenarioJson);
    void Stop();

    IF_HANDLE OpenInterface(uint32_t ifIndex); // and updates its device list
    DEV_HANDLE OpenDevice(uint32_t ifIndex, uint32_t devIndex,
                          DEVICE_ACCESS_FLAGS flags = DEVICE_ACCESS_EXCLUSIVE);
    PORT_HANDLE Port(DEV_HANDLE dev);
    std::string DeviceId(uint32_t ifIndex, uint32_t devIndex);

    uint32_t ReadU32(PORT_HANDLE port, uint64_t address);
    void WriteU32(PORT_HANDLE port, uint64_t address, uint32_t value);
    std::string ReadText(PORT_HANDLE port, uint64_t address, size_t length);
    std::string DeviceInfoText(IF_HANDLE iface, const std::string& id, DEVICE_INFO_CMD cmd);

    std::unique_ptr<Producer> p;
    TL_HANDLE tl = nullptr;
    std::vector<IF_HANDLE> ifs; // opened interfaces by index (null = not opened)
};

} // namespace simtest
