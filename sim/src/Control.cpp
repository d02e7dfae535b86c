// The ZemSim_ functions: scenario, faults, timing and counters, for tests and benchmarks.
#include "LastError.h"
#include "Producer.h"

#include "ZemSim/ZemSimControl.h"

using ZemSim::Camera;
using ZemSim::Producer;

namespace {

// Runs f and turns any std::exception it throws into GC_ERR_ERROR, recording the exception's
// message through SetLastError and returning that call's result; other exception types are not
// caught.
template <typename F>
int32_t guarded(F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        return ZemSim::SetLastError(GenTL::GC_ERR_ERROR, e.what());
    }
}

} // namespace

extern "C" {

int32_t ZemSim_SetScenario(const char* json, const char* baseDir) {
    return guarded([&] { return Producer::instance().setScenario(json, baseDir); });
}

int32_t ZemSim_SetSystemFaults(const char* json) {
    // Level 0 addresses the whole system, so both indices are passed as 0; the interface and
    // device setters below use levels 1 and 2 and pass on their indices.
    return guarded([&] { return Producer::instance().setFaults(0, 0, 0, json); });
}

int32_t ZemSim_SetInterfaceFaults(uint32_t ifIndex, const char* json) {
    return guarded([&] { return Producer::instance().setFaults(1, ifIndex, 0, json); });
}

int32_t ZemSim_SetDeviceFaults(uint32_t ifIndex, uint32_t devIndex, const char* json) {
    return guarded([&] { return Producer::instance().setFaults(2, ifIndex, devIndex, json); });
}

int32_t ZemSim_SetLinkTiming(uint32_t ifIndex, uint32_t devIndex, uint64_t latencyUs,
                             uint64_t bytesPerSecond) {
    // This and the calls below go through withCamera, which picks the camera by interface and
    // device index and runs the lambda on it; whatever withCamera returns is passed back
    // unchanged.
    return Producer::instance().withCamera(
        ifIndex, devIndex, [&](Camera& c) { c.setLinkTiming(latencyUs, bytesPerSecond); });
}

int32_t ZemSim_SetResetDowntime(uint32_t ifIndex, uint32_t devIndex, uint32_t ms) {
    return Producer::instance().withCamera(ifIndex, devIndex,
                                           [&](Camera& c) { c.setResetDowntime(ms); });
}

int32_t ZemSim_GetCounters(uint32_t ifIndex, uint32_t devIndex, ZemSimCounters* counters) {
    // The null check comes before the camera lookup, so a null pointer gives
    // GC_ERR_INVALID_PARAMETER whatever the indices are.
    if (counters == nullptr)
        return GenTL::GC_ERR_INVALID_PARAMETER;
    return Producer::instance().withCamera(ifIndex, devIndex,
                                           [&](Camera& c) { *counters = c.counters(); });
}

int32_t ZemSim_ResetCounters(uint32_t ifIndex, uint32_t devIndex) {
    return Producer::instance().withCamera(ifIndex, devIndex,
                                           [&](Camera& c) { c.resetCounters(); });
}

int32_t ZemSim_IsDeviceUp(uint32_t ifIndex, uint32_t devIndex, int32_t* up) {
    if (up == nullptr)
        return GenTL::GC_ERR_INVALID_PARAMETER;
    // present is true only while the camera is connected and running, so a camera still in its
    // reset down-time reports 0; the bool is stored as 1 or 0.
    return Producer::instance().withCamera(ifIndex, devIndex,
                                           [&](Camera& c) { *up = c.snapshot().present; });
}

} // extern "C"
