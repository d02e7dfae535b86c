// Running one firmware update: GenApi's updater drives the device and reports its progress
// through an update context, which opens, resets and reopens the device and turns GenApi's
// notices into the caller's reports.
#pragma once

#include <atomic>
#include <functional>

#include "FirmwareUpdate/FirmwareUpdatableDevice.h"
#include "FirmwareUpdate/FirmwareUpdateInfo.h"
#include "FirmwareUpdate/FirmwareUpdateProgressObserver.h"
#include "ZemCam/FWUpdater.h"

namespace ZemCam {

class Interface;

namespace Lib {

// What carries out an update's procedure on the device: GenApi's ApplyUpdate in the library,
// a scripted stand-in in tests of the report rules.
using ApplyFunction = std::function<void(GenApi::IFirmwareUpdatableDevice& device,
                                         const GenApi::CFirmwareUpdateInfo& record,
                                         GenApi::IFirmwareUpdateProgressObserver& observer)>;

// GenApi's ApplyUpdate with a fresh updater and no preferred language.
void ApplyWithGenApi(GenApi::IFirmwareUpdatableDevice& device,
                     const GenApi::CFirmwareUpdateInfo& record,
                     GenApi::IFirmwareUpdateProgressObserver& observer);

// Runs the update of `updater`'s record on device `deviceIndex` of `interface` (non-null and
// open): re-reads the record's file, lets `apply` run the procedure, reports Success or
// Failure through `callback` (may be null), closes the device and returns the outcome.
// With `shownPackage`, the record read again must carry that package hash (the package the
// caller read, showed and had confirmed); otherwise the update stops with InvalidFile before
// the device is touched.
Result RunUpdate(FWUpdater* updater, Interface* interface, int deviceIndex,
                 FWUpdateCallback callback, void* userData, const ApplyFunction& apply,
                 const GenApi::SFirmwareUpdatePackageHash* shownPackage = nullptr);

// How long a device's reset command may take to report that it is done before the reset
// counts as failed (Timeout), in milliseconds. A device that never finishes the command
// must not hold the update forever.
extern std::atomic<int> g_resetDoneLimitMs;

// How long the update keeps looking for a device that has not come back after its reset, in
// milliseconds from the first attempt to reopen it (at least three attempts are made). A
// camera that boots its new firmware slower than the file's wait must not be reported as a
// failed update while it comes back on the new firmware; one that never comes back must not
// hold the update for ever.
extern std::atomic<int> g_reopenLimitMs;

} // namespace Lib
} // namespace ZemCam
