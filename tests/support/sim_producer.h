// The simulated producer as tests and benchmarks load it with dlopen, like any producer:
// where it is, its controls (scenario, faults, link timing, down-time, counters) and a
// folder keeping its cameras' state. Nothing here needs the camera library, so the
// producer's own contract tests build without it.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "ZemSim/ZemSimControl.h"
#include "tempdir.h"

namespace zemtest {

// The simulated producer, and its build that exports only a GenTL 1.0 subset.
std::string SimPath();
std::string SimPartialPath();

// A dlopen handle of the test's own on a producer: its symbols by name, and the library
// (with its state) kept loaded while the object lives, whatever a transport does.
class ProducerLibrary {
public:
    explicit ProducerLibrary(const std::string& path);
    ~ProducerLibrary();
    ProducerLibrary(const ProducerLibrary&) = delete;
    ProducerLibrary& operator=(const ProducerLibrary&) = delete;

    bool Loaded() const { return m_handle != nullptr; }
    void* Handle() const { return m_handle; }
    const std::string& Path() const { return m_path; }
    // The symbol as `Fn`, or null.
    template <typename Fn>
    Fn Symbol(const char* name) const {
        return reinterpret_cast<Fn>(Address(name));
    }

private:
    void* Address(const char* name) const;
    std::string m_path;
    void* m_handle;
};

// The simulated producer's controls (ZemSimControl.h). Each returns the producer's GenTL
// code (GC_ERR_ERROR when the producer is not loaded); cameras are named by interface and
// device index in the scenario's order. When the object goes, the built-in scenario is
// set back for whatever runs next in the process.
class SimProducer : public ProducerLibrary {
public:
    explicit SimProducer(const std::string& path = SimPath());
    ~SimProducer();

    // Only while the system module is closed; null: ZEMSIM_SCENARIO or the built-in one.
    int32_t SetScenario(const char* json, const char* baseDir = nullptr) const;
    // "{}" clears; the library must be initialised.
    int32_t SetSystemFaults(const char* json) const;
    int32_t SetInterfaceFaults(uint32_t ifIndex, const char* json) const;
    int32_t SetDeviceFaults(uint32_t ifIndex, uint32_t devIndex, const char* json) const;
    int32_t SetLinkTiming(uint32_t ifIndex, uint32_t devIndex, uint64_t latencyUs,
                          uint64_t bytesPerSecond) const;
    int32_t SetResetDowntime(uint32_t ifIndex, uint32_t devIndex, uint32_t ms) const;
    int32_t GetCounters(uint32_t ifIndex, uint32_t devIndex, ZemSimCounters* counters) const;
    int32_t ResetCounters(uint32_t ifIndex = 0, uint32_t devIndex = 0) const;
    int32_t IsDeviceUp(uint32_t ifIndex, uint32_t devIndex, int32_t* up) const;

    // The counters of a camera (all 0 when they cannot be read).
    ZemSimCounters Counters(uint32_t ifIndex = 0, uint32_t devIndex = 0) const;
    // Waits until the camera runs (after a reset's down-time); false when it did not
    // within `limit`.
    bool WaitUntilUp(uint32_t ifIndex, uint32_t devIndex, std::chrono::milliseconds limit) const;

private:
    template <typename Fn, typename... Args>
    int32_t Call(const char* name, Args... args) const;
};

// A folder keeping the simulated cameras' state (ZEMSIM_STATE) for the life of the object:
// `sub` below a temporary folder, made by the producer when it needs it. The producer reads
// the variable when it is initialised.
class SimStateFolder {
public:
    explicit SimStateFolder(const std::string& sub = "");
    ~SimStateFolder();
    SimStateFolder(const SimStateFolder&) = delete;
    SimStateFolder& operator=(const SimStateFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    TempDir m_dir;
    std::string m_path;
};

} // namespace zemtest
