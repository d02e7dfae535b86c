/*
 * Decides whether an update record fits an open device by checking the record's conditions against
 * the device's node map. Only a Hold result counts as a match.
 */
#include "FirmwareUpdate/FirmwareUpdater.h"

#include "FirmwareUpdateInfoData.h"
#include "GCBase/Exception.h"
#include "ModuleLog.h"
#include "apply/Conditions.h"

namespace GenApi_3_2 {

bool CFirmwareUpdater::FirmwareUpdateMatchesDevice(INodeMap* nodeMapOfOpenDevice,
                                                   const CFirmwareUpdateInfo& info) {
    // A null node map is the caller's error and throws. A record that is not valid is the file's
    // matter and only returns false.
    if (nodeMapOfOpenDevice == nullptr) {
        GCTHROW(InvalidArgumentException, "pNodeMapOfOpenDevice must not be NULL.");
    }
    if (!info.IsValid()) {
        // A record that was never read from a file has no conditions; it fits nothing.
        FWU_LOG_DEBUG("An invalid update record matches no device");
        return false;
    }
    const Guf::ConditionCheck check =
        Guf::CheckConditions(*nodeMapOfOpenDevice, info.GetConditions(), MatchBudgetOf(info));
    // The result alone cannot tell a failed read from a condition that does not hold, so the cause
    // is logged here.
    if (check.result == Guf::ConditionCheck::ReadFailed) {
        FWU_LOG_ERROR("The conditions of update %zu of '%s' could not be checked: %s",
                      info.GetPositionInFile(), info.GetUpdateFilename().c_str(),
                      check.why.c_str());
    }
    return check.result == Guf::ConditionCheck::Hold;
}

} // namespace GenApi_3_2
