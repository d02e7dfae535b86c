// A minimal GenTL producer for the loader's edge cases that the simulated producer cannot
// show: how often each entry point was called, the timeout it received, and a producer
// that exports only some entry points (built with FAKE_WITHOUT_TLOPEN).
//
// One system, two interfaces ("IF0", "IF1") without devices. Any entry point can be made
// to fail with FakeTL_SetFail; FakeTL_Count and FakeTL_LastTimeout tell what was called.
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "ZemGenTL/ZemGenTL.h"
#include "gentl_text.h"

using namespace GenTL;

#define FAKE_API extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_mutex;
std::map<std::string, int> g_counts;
std::map<std::string, int32_t> g_failures;
uint64_t g_lastTimeout = 0;
#ifndef FAKE_WITHOUT_TLOPEN
int g_system = 0;
#endif
int g_interfaces[2] = {0, 0};

// Counts the call and answers the failure set for it, 0 when none.
int32_t enter(const char* name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_counts[name];
    auto it = g_failures.find(name);
    return it == g_failures.end() ? 0 : it->second;
}

// A list update also notes the time-out it was given.
int32_t enterListUpdate(const char* name, uint64_t timeout) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_lastTimeout = timeout;
    }
    return enter(name);
}

} // namespace

FAKE_API int FakeTL_Count(const char* name) {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_counts[name];
}

FAKE_API uint64_t FakeTL_LastTimeout() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_lastTimeout;
}

FAKE_API void FakeTL_SetFail(const char* name, int32_t code) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_failures[name] = code;
}

FAKE_API void FakeTL_Reset() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_counts.clear();
    g_failures.clear();
    g_lastTimeout = 0;
}

FAKE_API GC_ERROR GCInitLib() {
    return enter("GCInitLib");
}

FAKE_API GC_ERROR GCCloseLib() {
    return enter("GCCloseLib");
}

#ifndef FAKE_WITHOUT_TLOPEN
FAKE_API GC_ERROR TLOpen(TL_HANDLE* phSystem) {
    if (int32_t err = enter("TLOpen")) {
        return err;
    }
    *phSystem = &g_system;
    return GC_ERR_SUCCESS;
}
#endif

FAKE_API GC_ERROR TLClose(TL_HANDLE) {
    return enter("TLClose");
}

FAKE_API GC_ERROR TLGetNumInterfaces(TL_HANDLE, uint32_t* piNumIfaces) {
    if (int32_t err = enter("TLGetNumInterfaces")) {
        return err;
    }
    *piNumIfaces = 2;
    return GC_ERR_SUCCESS;
}

FAKE_API GC_ERROR TLGetInterfaceID(TL_HANDLE, uint32_t iIndex, char* sID, size_t* piSize) {
    if (int32_t err = enter("TLGetInterfaceID")) {
        return err;
    }
    if (iIndex > 1) {
        return GC_ERR_INVALID_INDEX;
    }
    return zemtest::CopyGenTLText(iIndex == 0 ? "IF0" : "IF1", sID, piSize);
}

FAKE_API GC_ERROR TLOpenInterface(TL_HANDLE, const char* sIfaceID, IF_HANDLE* phIface) {
    if (int32_t err = enter("TLOpenInterface")) {
        return err;
    }
    *phIface = &g_interfaces[std::strcmp(sIfaceID, "IF0") == 0 ? 0 : 1];
    return GC_ERR_SUCCESS;
}

FAKE_API GC_ERROR TLUpdateInterfaceList(TL_HANDLE, bool8_t* pbChanged, uint64_t iTimeout) {
    if (int32_t err = enterListUpdate("TLUpdateInterfaceList", iTimeout)) {
        return err;
    }
    *pbChanged = false;
    return GC_ERR_SUCCESS;
}

FAKE_API GC_ERROR IFClose(IF_HANDLE) {
    return enter("IFClose");
}

FAKE_API GC_ERROR IFUpdateDeviceList(IF_HANDLE, bool8_t* pbChanged, uint64_t iTimeout) {
    if (int32_t err = enterListUpdate("IFUpdateDeviceList", iTimeout)) {
        return err;
    }
    *pbChanged = false;
    return GC_ERR_SUCCESS;
}

FAKE_API GC_ERROR IFGetNumDevices(IF_HANDLE, uint32_t* piNumDevices) {
    if (int32_t err = enter("IFGetNumDevices")) {
        return err;
    }
    *piNumDevices = 0;
    return GC_ERR_SUCCESS;
}
