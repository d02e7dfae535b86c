// --device-list: the transport, its interfaces and their devices as a text tree.
#include <memory>
#include <string>

#include "ZemCam/ZemCam.h"
#include "device_values.h"
#include "location.h"
#include "operations.h"
#include "output.h"

namespace {

// Prints one device as a branch under interface `i`. An empty model name counts as an empty slot.
// A device that fails to open is listed with its result instead of its values. `count` lets the
// last device drop the vertical bar from its value lines.
void showDevice(ZemCam::Interface& face, int i, int j, int count, const std::string& ifPrefix) {
    PrintLine(ifPrefix + "|");
    const std::string head = ifPrefix + "+--" + GetLocationStr(i, j) + " ";
    const std::string model = Visible(face.GetDeviceModelName(j));
    if (model.empty()) {
        PrintLine(head + "(not connected)");
        return;
    }
    ZemCam::Result result = ZemCam::OK;
    // Opened only to read its identification values, and freed when this function returns.
    std::unique_ptr<ZemCam::Device> device(new ZemCam::Device(&face, j, &result));
    if (result != ZemCam::OK) {
        PrintLine(head + model + " (" + ZemCam::ToString(result) + ")");
        return;
    }
    PrintLine(head + model);
    // Example: with 3 devices, j=2 is the last, so its value lines get blanks where j=0 and j=1
    // get a "|" that carries the tree down to the next sibling.
    const std::string devPrefix = j == count - 1 ? "      " : "|     ";
    for (const auto& value : kDeviceValues) {
        PrintLine(ifPrefix + devPrefix + value.label +
                  Visible(FeatureText(*device, value.feature)));
    }
}

// Prints interface `i` and then its devices. A failed open or device-list read prints one line and
// skips that interface's devices.
void showInterface(ZemCam::Transport* transport, int i, int count) {
    ZemCam::Result result = ZemCam::OK;
    std::unique_ptr<ZemCam::Interface> face(new ZemCam::Interface(transport, i, &result));
    PrintLine(" |");
    const std::string head = " +--[IF " + std::to_string(i) + "] ";
    if (result != ZemCam::OK) {
        PrintLine(head + "(Open fail, result=" + ZemCam::ToString(result));
        return;
    }
    // Same rule one level up: the devices of the last interface are indented without a bar.
    const std::string ifPrefix = i == count - 1 ? "     " : " |   ";
    result = face->UpdateDeviceList(kListTimeoutMs, nullptr);
    if (result != ZemCam::OK) {
        PrintLine(head + Visible(face->GetDisplayName()) +
                  " -- UpdateDeviceList fail, result=" + ZemCam::ToString(result));
        return;
    }
    PrintLine(head + Visible(face->GetDisplayName()));
    const int devices = face->GetNumDevices();
    for (int j = 0; j < devices; ++j) {
        showDevice(*face, i, j, devices, ifPrefix);
    }
}

} // namespace

// Walks transport, interfaces, then devices depth-first, so each child line follows its parent. A
// null transport prints nothing, and a failed interface-list read prints only the head line.
void ShowDeviceTree(ZemCam::Transport* transport) {
    if (!transport) {
        return;
    }
    const std::string head = std::string("[TL] ") + Visible(transport->GetDisplayName());
    ZemCam::Result result = transport->UpdateInterfaceList(kListTimeoutMs, nullptr);
    if (result != ZemCam::OK) {
        PrintLine(head + " -- UpdateInterfaceList fail, result=" + ZemCam::ToString(result));
        return;
    }
    PrintLine(head);
    const int count = transport->GetNumInterfaces();
    for (int i = 0; i < count; ++i) {
        showInterface(transport, i, count);
    }
}
