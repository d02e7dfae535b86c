// Observability and control of the simulated producer, for tests and benchmarks.
// These functions are exported by zemsim.cti beside the GenTL entry points; bind them
// with dlsym like those. All return a GenTL error code (0 = success).
//
// Devices are named by interface index and device index in the scenario's order,
// whether or not the device list was updated.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__GNUC__)
#define ZEMSIM_API __attribute__((visibility("default")))
#else
#define ZEMSIM_API
#endif

extern "C" {

// Transfer counters of one simulated camera since the library was initialised (or
// since ZemSim_ResetCounters).
struct ZemSimCounters {
    uint64_t reads;        // successful port reads
    uint64_t writes;       // successful port writes
    uint64_t bytesRead;    // bytes of successful reads
    uint64_t bytesWritten; // bytes of successful writes
    uint64_t failed;       // port transfers that failed
    uint64_t opens;        // successful IFOpenDevice calls
    uint64_t resets;       // DeviceReset commands acknowledged
};

// Replaces the scenario with the JSON text (the format of ZEMSIM_SCENARIO files;
// relative file names are resolved against `baseDir`, which may be null). A null text
// goes back to ZEMSIM_SCENARIO or the built-in scenario. Takes effect at once when the
// system module is not open (the cameras are rebuilt, state is reloaded), otherwise
// RESOURCE_IN_USE. Invalid JSON gives INVALID_PARAMETER and changes nothing.
ZEMSIM_API int32_t ZemSim_SetScenario(const char* json, const char* baseDir);

// Replaces the faults of the producer, of one interface or of one camera with the JSON
// object (the "faults" object of a scenario; "{}" clears them). Needs GCInitLib.
ZEMSIM_API int32_t ZemSim_SetSystemFaults(const char* json);
ZEMSIM_API int32_t ZemSim_SetInterfaceFaults(uint32_t ifIndex, const char* json);
ZEMSIM_API int32_t ZemSim_SetDeviceFaults(uint32_t ifIndex, uint32_t devIndex, const char* json);

// Link timing of one camera: a fixed latency per port transfer plus the time the bytes
// take at `bytesPerSecond` (0 = unlimited).
ZEMSIM_API int32_t ZemSim_SetLinkTiming(uint32_t ifIndex, uint32_t devIndex, uint64_t latencyUs,
                                        uint64_t bytesPerSecond);

// Down-time of one camera after DeviceReset, in milliseconds.
ZEMSIM_API int32_t ZemSim_SetResetDowntime(uint32_t ifIndex, uint32_t devIndex, uint32_t ms);

ZEMSIM_API int32_t ZemSim_GetCounters(uint32_t ifIndex, uint32_t devIndex,
                                      ZemSimCounters* counters);
ZEMSIM_API int32_t ZemSim_ResetCounters(uint32_t ifIndex, uint32_t devIndex);

// Whether the camera is running (not empty, not down after a reset): 1 or 0 in *up.
ZEMSIM_API int32_t ZemSim_IsDeviceUp(uint32_t ifIndex, uint32_t devIndex, int32_t* up);

} // extern "C"

// Function-pointer types for dlsym.
typedef int32_t (*PZemSim_SetScenario)(const char*, const char*);
typedef int32_t (*PZemSim_SetSystemFaults)(const char*);
typedef int32_t (*PZemSim_SetInterfaceFaults)(uint32_t, const char*);
typedef int32_t (*PZemSim_SetDeviceFaults)(uint32_t, uint32_t, const char*);
typedef int32_t (*PZemSim_SetLinkTiming)(uint32_t, uint32_t, uint64_t, uint64_t);
typedef int32_t (*PZemSim_SetResetDowntime)(uint32_t, uint32_t, uint32_t);
typedef int32_t (*PZemSim_GetCounters)(uint32_t, uint32_t, ZemSimCounters*);
typedef int32_t (*PZemSim_ResetCounters)(uint32_t, uint32_t);
typedef int32_t (*PZemSim_IsDeviceUp)(uint32_t, uint32_t, int32_t*);
