/*
 * Locates the simulated producer in the build tree, loads it with dlopen and calls its ZemSim_
 * control functions by name through one Call template, which gives kNotLoaded when a symbol is
 * absent. SimProducer adds polling and counter helpers, and its destructor sets the built-in
 * scenario back. SimStateFolder and a process-wide lock folder point the producer at temporary
 * folders through environment variables.
 */
#include "sim_producer.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <thread>

#include "process.h"

namespace zemtest {

namespace {

constexpr int32_t kNotLoaded = -1001; // GC_ERR_ERROR

// Tests run in parallel and update the same simulated cameras: each test process keeps its
// update guards in a folder of its own, and so do the programs it starts.
struct OwnLockFolder {
    // Runs during static initialisation, before any test, so the producer and every child built
    // through ChildEnvironment see the variable.
    OwnLockFolder() { setenv("ZEMCAM_LOCK_DIR", dir.Path().c_str(), 1); }
    TempDir dir;
};
// Global, so the folder lasts as long as the process.
const OwnLockFolder g_ownLockFolder;

} // namespace

std::string SimPath() {
    return BuildDir() + "/sim/zemsim.cti";
}

std::string SimPartialPath() {
    return BuildDir() + "/sim-partial/zemsim-partial.cti";
}

ProducerLibrary::ProducerLibrary(const std::string& path)
    : m_path(path), m_handle(dlopen(path.c_str(), RTLD_NOW)) {}

ProducerLibrary::~ProducerLibrary() {
    if (m_handle) {
        dlclose(m_handle);
    }
}

void* ProducerLibrary::Address(const char* name) const {
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

SimProducer::SimProducer(const std::string& path) : ProducerLibrary(path) {}

SimProducer::~SimProducer() {
    // Runs before the base destructor, so the library is still loaded when the built-in scenario
    // is set back.
    SetScenario(nullptr);
}

template <typename Fn, typename... Args>
int32_t SimProducer::Call(const char* name, Args... args) const {
    // The symbol is looked up on every call; a missing export or a failed load both give
    // kNotLoaded.
    const Fn fn = Symbol<Fn>(name);
    return fn ? fn(args...) : kNotLoaded;
}

int32_t SimProducer::SetScenario(const char* json, const char* baseDir) const {
    return Call<PZemSim_SetScenario>("ZemSim_SetScenario", json, baseDir);
}

int32_t SimProducer::SetSystemFaults(const char* json) const {
    return Call<PZemSim_SetSystemFaults>("ZemSim_SetSystemFaults", json);
}

int32_t SimProducer::SetInterfaceFaults(uint32_t ifIndex, const char* json) const {
    return Call<PZemSim_SetInterfaceFaults>("ZemSim_SetInterfaceFaults", ifIndex, json);
}

int32_t SimProducer::SetDeviceFaults(uint32_t ifIndex, uint32_t devIndex, const char* json) const {
    return Call<PZemSim_SetDeviceFaults>("ZemSim_SetDeviceFaults", ifIndex, devIndex, json);
}

int32_t SimProducer::SetLinkTiming(uint32_t ifIndex, uint32_t devIndex, uint64_t latencyUs,
                                   uint64_t bytesPerSecond) const {
    return Call<PZemSim_SetLinkTiming>("ZemSim_SetLinkTiming", ifIndex, devIndex, latencyUs,
                                       bytesPerSecond);
}

int32_t SimProducer::SetResetDowntime(uint32_t ifIndex, uint32_t devIndex, uint32_t ms) const {
    return Call<PZemSim_SetResetDowntime>("ZemSim_SetResetDowntime", ifIndex, devIndex, ms);
}

int32_t SimProducer::GetCounters(uint32_t ifIndex, uint32_t devIndex,
                                 ZemSimCounters* counters) const {
    return Call<PZemSim_GetCounters>("ZemSim_GetCounters", ifIndex, devIndex, counters);
}

int32_t SimProducer::ResetCounters(uint32_t ifIndex, uint32_t devIndex) const {
    return Call<PZemSim_ResetCounters>("ZemSim_ResetCounters", ifIndex, devIndex);
}

int32_t SimProducer::IsDeviceUp(uint32_t ifIndex, uint32_t devIndex, int32_t* up) const {
    return Call<PZemSim_IsDeviceUp>("ZemSim_IsDeviceUp", ifIndex, devIndex, up);
}

ZemSimCounters SimProducer::Counters(uint32_t ifIndex, uint32_t devIndex) const {
    ZemSimCounters counters{};
    // The result code is ignored, so a failed read returns the zero-initialised counters.
    GetCounters(ifIndex, devIndex, &counters);
    return counters;
}

bool SimProducer::WaitUntilUp(uint32_t ifIndex, uint32_t devIndex,
                              std::chrono::milliseconds limit) const {
    // Polls every 10 ms and checks once before testing the deadline, so even a zero limit gets one
    // check, and a 50 ms limit gets about six. A failing IsDeviceUp counts as not up.
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int32_t up = 0;
        if (IsDeviceUp(ifIndex, devIndex, &up) == 0 && up) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

SimStateFolder::SimStateFolder(const std::string& sub)
    : m_path(sub.empty() ? m_dir.Path() : m_dir.File(sub)) {
    setenv("ZEMSIM_STATE", m_path.c_str(), 1);
}

SimStateFolder::~SimStateFolder() {
    // The variable is unset in the destructor body, before the folder member is destroyed.
    unsetenv("ZEMSIM_STATE");
}

} // namespace zemtest
