#include "FirmwareUpdate/FirmwareUpdater.h"

#include "GCBase/Exception.h"
#include "ModuleLog.h"
#include "apply/Conditions.h"

namespace GenApi_3_2 {

bool CFirmwareUpdater::FirmwareUpdateMatchesDevice(INodeMap* nodeMapOfOpenDevice,
                                                   const CFirmwareUpdateInfo& info) {
    if (nodeMapOfOpenDevice == nullptr) {
        GCTHROW(InvalidArgumentException, "pNodeMapOfOpenDevice must not be NULL.");
    }
    if (!info.IsValid()) {
        // A record that was never read from a file has no conditions; it fits nothing.
        FWU_LOG_DEBUG("An invalid update record matches no device");
        return false;
    }
    return Guf::ConditionsHold(*nodeMapOfOpenDevice, info.GetConditions());
}

} // namespace GenApi_3_2
