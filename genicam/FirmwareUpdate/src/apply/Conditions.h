// The conditions of an update against a device: all must hold, checked in file order, and
// the first that fails ends the check (later features are not read).
#pragma once

#include "FirmwareUpdate/FirmwareUpdateData.h"
#include "Regex.h"

#include <string>
#include <vector>

namespace GenApi_3_2 {
class INodeMap;
}

namespace GenApi_3_2::Guf {

struct ConditionCheck {
    enum Result {
        Hold,
        Fail,
        ReadFailed,  // the device failed to deliver a feature's value
        BudgetSpent, // the file's pattern-matching budget is spent: never a pass
    } result = Fail;
    std::string why; // for ReadFailed and BudgetSpent: what to tell the user
};

// Logs every condition checked (feature, value read, pattern, result) at debug level, so a
// user can see why an update does not fit a camera.
ConditionCheck CheckConditions(INodeMap& nodeMap,
                               const std::vector<SFirmwareUpdateCondition>& conditions,
                               MatchBudget* budget);

} // namespace GenApi_3_2::Guf
