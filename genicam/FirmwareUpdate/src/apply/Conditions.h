// The conditions of an update against a device: all must hold, checked in file order, and
// the first that fails ends the check (later features are not read).
#pragma once

#include "FirmwareUpdate/FirmwareUpdateData.h"

#include <vector>

namespace GenApi_3_2 {
class INodeMap;
}

namespace GenApi_3_2::Guf {

// Logs every condition checked (feature, value read, pattern, result) at debug level, so a
// user can see why an update does not fit a camera.
bool ConditionsHold(INodeMap& nodeMap, const std::vector<SFirmwareUpdateCondition>& conditions);

} // namespace GenApi_3_2::Guf
