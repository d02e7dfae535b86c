// The longest waits an update file can ask for. A file gives its waits as 32-bit
// milliseconds, so without a bound one value could hold a camera (and the program) for weeks.
// Each bound is well above what a real camera needs for that kind of wait.
#pragma once

#include <cstdint>

namespace GenApi_3_2::Guf {

enum class WaitKind {
    // MaximumExecutionTimeoutMs of a FeatureExecute: erasing and writing flash can take
    // minutes, not hours.
    CommandTimeout,
    // DeviceDiscoveryDelayMs of a DeviceReset: the pause before looking for the restarted
    // camera; cameras boot within a minute or two.
    DiscoveryDelay,
    // ExpectedDurationMs of a DeviceReset, which the device side may wait for the camera's
    // return.
    ResetDuration,
};

struct WaitLimit {
    WaitKind kind;
    const char* element; // the element of Control.xml that asks for the wait
    std::uint32_t maxMs;
};

// 10 minutes, 2 minutes, 10 minutes.
constexpr WaitLimit kWaitLimits[] = {
    {WaitKind::CommandTimeout, "MaximumExecutionTimeoutMs", 600000},
    {WaitKind::DiscoveryDelay, "DeviceDiscoveryDelayMs", 120000},
    {WaitKind::ResetDuration, "ExpectedDurationMs", 600000},
};

constexpr const WaitLimit& LimitOf(WaitKind kind) {
    return kWaitLimits[static_cast<int>(kind)];
}

// `requestedMs`, or the bound of its kind when it asks for more; logs the cut.
std::uint32_t BoundedWait(WaitKind kind, std::uint32_t requestedMs);

} // namespace GenApi_3_2::Guf
