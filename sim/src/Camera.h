// One simulated camera: its identity, register space, description, file access,
// firmware staging and reset, link timing, faults and transfer counters. Time is
// modelled with the monotonic clock, looked at on every call: a camera that was reset
// is away until its down-time has passed and comes back on the first call after that.
//
// All members lock the camera's own mutex; calls on different cameras run in parallel.
#pragma once

#include "CameraRegisters.h"
#include "Description.h"
#include "FileAccess.h"
#include "InfoValue.h"
#include "ProcessLock.h"
#include "RegisterSpace.h"
#include "Scenario.h"
#include "StateStore.h"

#include "ZemSim/ZemSimControl.h"

#include <chrono>
#include <mutex>
#include <set>

namespace ZemSim {

class Camera {
public:
    Camera(const DeviceConfig& config, StateStore store);

    const std::string& id() const { return config_.id; }

    // What discovery sees now.
    struct Snapshot {
        bool present = false; // connected and running
        Identity identity;
        GenTL::DEVICE_ACCESS_STATUS accessStatus = GenTL::DEVICE_ACCESS_STATUS_UNKNOWN;
        // Same camera connected, as a device list tells it.
        bool operator==(const Snapshot& o) const;
    };
    Snapshot snapshot();

    // Opening. On success *session names the opening; with the null-handle fault the
    // call succeeds with *nullHandle set and nothing opened.
    GenTL::GC_ERROR open(GenTL::DEVICE_ACCESS_FLAGS flags, uint64_t* session, bool* nullHandle);
    // Ends an opening; a stale one (from before a reset) releases the camera as well.
    void close(uint64_t session);

    GenTL::GC_ERROR read(uint64_t session, uint64_t address, void* buffer, size_t* size);
    GenTL::GC_ERROR write(uint64_t session, uint64_t address, const void* buffer, size_t* size);

    // Port properties of the camera for an opening (PORT_INFO_...).
    GenTL::GC_ERROR portInfo(uint64_t session, GenTL::PORT_INFO_CMD cmd, InfoValue* out);
    // Description URLs offered by the port, and their properties (URL_INFO_...).
    uint32_t numUrls();
    GenTL::GC_ERROR urlInfo(uint32_t index, GenTL::URL_INFO_CMD cmd, InfoValue* out,
                            bool* reportZeroSize);

    Faults faults();
    void setFaults(const Faults& faults);
    void setLinkTiming(uint64_t latencyUs, uint64_t bytesPerSecond);
    void setResetDowntime(uint32_t ms);
    ZemSimCounters counters();
    void resetCounters();

private:
    using Clock = std::chrono::steady_clock;

    void tick();
    void boot();
    void reset();
    bool up() const { return !config_.empty && !down_; }
    GenTL::GC_ERROR transfer(bool isWrite, uint64_t session, uint64_t address, uint8_t* data,
                             size_t size);
    void afterWrite(uint64_t address);
    void waitForLink(size_t bytes) const;

    std::mutex mutex_;
    const DeviceConfig config_;
    const StateStore store_;
    ProcessLock processLock_; // held while open, against other processes
    Identity identity_;
    RegisterSpace regs_;
    Description description_;
    FileAccess files_;
    Faults faults_;
    uint64_t latencyUs_;
    uint64_t bytesPerSecond_;
    uint32_t downtimeMs_;

    bool down_ = false;
    Clock::time_point upAt_{};

    uint64_t nextSession_ = 0;
    // Openings that hold the camera until closed (more than one only when the camera
    // ignores the exclusive flag), and those that may transfer (none after a reset).
    std::set<uint64_t> openSessions_;
    std::set<uint64_t> liveSessions_;
    bool readOnly_ = false;
    uint64_t openAttempts_ = 0;
    uint64_t faultTransfers_ = 0;
    ZemSimCounters counters_{};
};

} // namespace ZemSim
