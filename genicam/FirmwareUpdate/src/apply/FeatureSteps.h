// The feature steps of an update procedure: writing a value, executing a command and
// checking what the device reports. Each raises a GenICam exception when it fails.
#pragma once

#include "FirmwareUpdate/FirmwareUpdateData.h"
#include "Regex.h"

#include <string>

namespace GenApi_3_2 {
class INodeMap;
}

namespace GenApi_3_2::Guf {

// FromString with verification: enumerations by symbolic name, numbers as GenApi parses them.
void RunFeatureWrite(INodeMap& nodeMap, const SFirmwareUpdateStep& step);

// Executes the command and waits until it is done, for MaximumExecutionTimeoutMs or the
// default bound; RuntimeException when it does not finish in time.
void RunFeatureExecute(INodeMap& nodeMap, const SFirmwareUpdateStep& step,
                       const std::string& cameraName);

// RuntimeException with the step's Message (or a default text) when the feature cannot be
// read or its value does not contain a match of the pattern.
// The pattern's work is taken from `budget`; when it is spent the assert fails saying so.
void RunFeatureAssert(INodeMap& nodeMap, const SFirmwareUpdateStep& step,
                      const std::string& cameraName, MatchBudget* budget);

} // namespace GenApi_3_2::Guf
