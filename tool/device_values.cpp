/*
 * Holds the table of identification features shown for each device and reads one feature's value
 * as text.
 */
#include "device_values.h"

#include "ZemCam/ZemCam.h"

const DeviceValue kDeviceValues[4] = {
    {"DeviceVendorName", "VendorName      : "},
    {"DeviceSerialNumber", "SerialNumber    : "},
    {"DeviceUserID", "UserID          : "},
    {"DeviceVersion", "Version         : "},
};

std::string FeatureText(ZemCam::Device& device, const char* name) {
    const char* text = "";
    device.GetFeature(device.GetFeatureIndex(name))->GetValue(&text);
    // GetValue may leave a null pointer, and building a std::string from null is undefined, so
    // null becomes empty text.
    return text ? text : "";
}
