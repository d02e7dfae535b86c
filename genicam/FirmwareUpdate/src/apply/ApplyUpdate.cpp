/*
 * ApplyUpdate checks its arguments, names the camera, reopens the record's update file and
 * compares its package hash, and requires a non-empty procedure. All of this happens before
 * UpdateRun touches the device. Each of these steps throws a GenICam exception when it fails, so
 * nothing is written to a camera from a package that is missing or differs from what was read.
 */
#include "FirmwareUpdate/FirmwareUpdater.h"

#include "GCBase/Exception.h"
#include "ModuleLog.h"
#include "OutOfMemory.h"
#include "apply/UpdateRun.h"
#include "read/GufContainer.h"

#include <memory>
#include <new>
#include <string>

namespace GenApi_3_2 {

namespace {

// Any exception from the name lookup is swallowed, so a failing name cannot stop the update or its
// messages.
std::string DisplayNameOf(IFirmwareUpdatableDevice& device) {
    try {
        return device.GetDisplayName().str();
    } catch (...) {
        return "Unknown Camera";
    }
}

// The update's file, provided its package is still the one the record was read from: the
// steps and conditions come from reading, the payloads from now, and they must belong together.
std::unique_ptr<Guf::GufContainer> OpenUnchangedPackage(const CFirmwareUpdateInfo& info) {
    std::unique_ptr<Guf::GufContainer> package;
    try {
        package = std::make_unique<Guf::GufContainer>(info.GetUpdateFilename().str());
    } catch (const GenICam_3_2::FileNotFoundException&) {
        FWU_LOG_ERROR("Update file '%s' is gone", info.GetUpdateFilename().c_str());
        GCTHROW(RuntimeException, "GUF-File has been tampered with.");
    } catch (const std::bad_alloc&) {
        Guf::ThrowOutOfMemory(info.GetUpdateFilename().str());
    }
    // Compares against the hash recorded when the record was read.
    if (package->PackageHash() != info.GetPackageHash()) {
        FWU_LOG_ERROR("Update file '%s' has changed since it was read",
                      info.GetUpdateFilename().c_str());
        GCTHROW(RuntimeException, "GUF-File has been tampered with.");
    }
    return package;
}

} // namespace

void CFirmwareUpdater::ApplyUpdate(IFirmwareUpdatableDevice* deviceToUpdate,
                                   const CFirmwareUpdateInfo& info,
                                   IFirmwareUpdateProgressObserver* observer,
                                   const char* preferredLanguage) {
    if (deviceToUpdate == nullptr) {
        GCTHROW(InvalidArgumentException, "pDeviceToUpdate must not be NULL.");
    }
    // An invalid record is reported as a file that was not found.
    if (!info.IsValid()) {
        GCTHROW(FileNotFoundException, "Error while opening file : file not found.");
    }
    const std::string cameraName = DisplayNameOf(*deviceToUpdate);
    const std::unique_ptr<Guf::GufContainer> package = OpenUnchangedPackage(info);
    // The check runs after the hash check, so a changed file is reported as tampering, not as a
    // missing procedure.
    if (info.GetProcedureSteps().empty()) {
        GCTHROW(FormatException, "Update procedure '%s' was not found or is empty.",
                info.GetProcedureId().c_str());
    }
    FWU_LOG_INFO("Applying update '%s' of '%s' to camera %s", info.GetInfo("Version").c_str(),
                 info.GetUpdateFilename().c_str(), cameraName.c_str());
    // The temporary UpdateRun lives until Execute returns, and `package` outlives both.
    Guf::UpdateRun(*deviceToUpdate, info, observer, preferredLanguage, cameraName, *package)
        .Execute();
}

} // namespace GenApi_3_2
