// The identification values the program shows for a device, and how it reads them.
#pragma once

#include <string>

namespace ZemCam {
class Device;
} // namespace ZemCam

struct DeviceValue {
    const char* feature;
    const char* label; // 18 characters: the name, blanks, a colon and a blank
};

// VendorName, SerialNumber, UserID and Version, in the order they are shown.
extern const DeviceValue kDeviceValues[4];

// The text of a feature; "" when the device lacks it or it cannot be read.
std::string FeatureText(ZemCam::Device& device, const char* name);
