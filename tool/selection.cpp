// The transport of this run, its lazily opened interfaces, and devices opened by location.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "ZemCam/ZemCam.h"
#include "location.h"
#include "operations.h"
#include "output.h"

namespace {

ZemCam::Transport* Trans = nullptr;
// One slot per interface number; null until the interface is first asked for, then the
// interface object for the rest of the run, opened or not.
std::vector<ZemCam::Interface*> Faces;
// Every device handed out, so that the run can free them when it ends.
std::vector<ZemCam::Device*> Handed;
// The update guard of the device opened for an update: no other process may start an
// update of that camera until this run ends (the library's update takes it again).
std::unique_ptr<ZemCam::UpdateGuard> Guard;

void releaseInterfaces() {
    for (ZemCam::Interface* face : Faces) {
        delete face;
    }
    Faces.clear();
}

} // namespace

bool OpenTransport(const char* ctiFile) {
    if (Trans) {
        releaseInterfaces();
        delete Trans;
        Trans = nullptr;
    }
    const char* path = ctiFile && ctiFile[0] ? ctiFile : std::getenv("ZEMCAM_CTI");
    if (!path || !path[0]) {
        PrintLine("Error: Specify cti file with --cti-file option or ZEMCAM_CTI environment "
                  "variable");
        return false;
    }
    ZemCam::Result result = ZemCam::OK;
    auto* transport = new ZemCam::Transport(path, &result);
    if (result != ZemCam::OK) {
        PrintLine(std::string("Error: '") + path +
                  "' open fail, result=" + ZemCam::ToString(result));
        delete transport;
        return false;
    }
    result = transport->UpdateInterfaceList(kListTimeoutMs, nullptr);
    if (result != ZemCam::OK) {
        PrintLine(std::string("Error: '") + path +
                  "' UpdateInterfaceList fail, result=" + ZemCam::ToString(result));
        delete transport;
        return false;
    }
    const int count = transport->GetNumInterfaces();
    Faces.assign(count > 0 ? static_cast<std::size_t>(count) : 0, nullptr);
    Trans = transport;
    return true;
}

ZemCam::Transport* GetTransport() {
    return Trans;
}

int GetNumInterfaces() {
    return static_cast<int>(Faces.size());
}

ZemCam::Interface* GetInterface(int interfaceNo) {
    if (interfaceNo < 0 || interfaceNo >= GetNumInterfaces()) {
        return nullptr;
    }
    ZemCam::Interface*& slot = Faces[static_cast<std::size_t>(interfaceNo)];
    if (!slot) {
        slot = new ZemCam::Interface(Trans, interfaceNo, nullptr);
        if (slot->UpdateDeviceList(kListTimeoutMs, nullptr) != ZemCam::OK) {
            slot->Close();
        }
    }
    return slot->IsOpened() ? slot : nullptr;
}

ZemCam::Device* OpenDevice(int interfaceNo, int deviceNo, bool forUpdate) {
    ZemCam::Interface* face = GetInterface(interfaceNo);
    if (!face) {
        return nullptr;
    }
    std::unique_ptr<ZemCam::UpdateGuard> guard;
    if (forUpdate) {
        // Taken before the device is opened and checked, so that the plan shown is still
        // true when the update runs. A camera another process updates counts as in use.
        guard = std::make_unique<ZemCam::UpdateGuard>(face, deviceNo, nullptr);
        if (!guard->IsHeld()) {
            return nullptr;
        }
    }
    auto* device = new ZemCam::Device(face, deviceNo, nullptr);
    if (device->IsOpened()) {
        Handed.push_back(device);
        if (guard) {
            Guard = std::move(guard);
        }
        return device;
    }
    delete device;
    return nullptr;
}

namespace {

// Walks the tree in order and opens every device; stops at the first when `firstOnly`.
std::vector<ZemCam::Device*> openDevices(bool firstOnly, bool forUpdate) {
    std::vector<ZemCam::Device*> devices;
    for (int i = 0; i < GetNumInterfaces(); ++i) {
        ZemCam::Interface* face = GetInterface(i);
        if (!face) {
            continue;
        }
        for (int j = 0; j < face->GetNumDevices(); ++j) {
            if (ZemCam::Device* device = OpenDevice(i, j, forUpdate)) {
                devices.push_back(device);
                if (firstOnly) {
                    return devices;
                }
            }
        }
    }
    return devices;
}

} // namespace

ZemCam::Device* OpenFirstDevice(bool forUpdate) {
    std::vector<ZemCam::Device*> devices = openDevices(true, forUpdate);
    return devices.empty() ? nullptr : devices.front();
}

std::vector<ZemCam::Device*> OpenAllDevices() {
    return openDevices(false, false);
}

std::string GetLocationStr(ZemCam::Device* device) {
    ZemCam::Interface* parent = device ? device->GetParent() : nullptr;
    return GetLocationStr(parent ? parent->GetIndex() : 0, device ? device->GetIndex() : 0);
}

void ReleaseSelection() {
    for (ZemCam::Device* device : Handed) {
        delete device;
    }
    Handed.clear();
    Guard.reset();
    releaseInterfaces();
    delete Trans;
    Trans = nullptr;
}
