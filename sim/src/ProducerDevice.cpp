// The device modules: the camera's information as the producer lists it, its port, and
// closing it. The cameras stream nothing.
#include "ProducerCommon.h"

namespace ZemSim {

using namespace GenTL;

namespace {

constexpr uint64_t kTimestampFrequency = 1000000000; // ticks per second

} // namespace

// Takes one snapshot and one copy of the camera's faults up front, so every field of a single
// answer comes from the same view of the camera. An unknown command returns INVALID_PARAMETER
// before any fault is applied. Every known value then passes through WithFaults with this camera's
// faults. Both devGetInfo (open device) and ifGetDeviceInfo (by ID) build their answers here, with
// the lock held.
GC_ERROR Producer::deviceInfo(Camera& camera, DEVICE_INFO_CMD cmd, InfoValue* out) const {
    const auto s = camera.snapshot();
    const auto faults = camera.faults();
    const auto& id = s.identity;
    switch (cmd) {
    // Taken from camera.id() rather than the snapshot's identity: the same string that
    // ifGetDeviceID lists and that ifOpenDevice matches.
    case DEVICE_INFO_ID:
        *out = TextInfo(camera.id());
        break;
    case DEVICE_INFO_VENDOR:
        *out = TextInfo(id.vendor);
        break;
    case DEVICE_INFO_MODEL:
        *out = TextInfo(id.model);
        break;
    case DEVICE_INFO_TLTYPE:
        *out = TextInfo(TLTypeCXPName);
        break;
    case DEVICE_INFO_DISPLAYNAME:
        // The hugeString fault wins over everything else. A present camera with vendor "V", model
        // "M" and serial "123" shows "V M (123)". An absent one shows its ID followed by " (no
        // camera)".
        if (faults.hugeString)
            *out = TextInfo(HugeText());
        else if (s.present)
            *out = TextInfo(id.vendor + " " + id.model + " (" + id.serialNumber + ")");
        else
            *out = TextInfo(camera.id() + " (no camera)");
        break;
    case DEVICE_INFO_ACCESS_STATUS:
        *out = Int32Info(s.accessStatus);
        break;
    case DEVICE_INFO_USER_DEFINED_NAME:
        *out = TextInfo(id.userId);
        break;
    // With deviceInfo "differs", the producer lists its own idea of the camera, as some
    // producers list the grabber's view rather than the camera's features.
    case DEVICE_INFO_SERIAL_NUMBER:
        *out = TextInfo(faults.deviceInfoDiffers ? "TL-" + id.serialNumber : id.serialNumber);
        break;
    // With deviceInfoDiffers this gives "Producer 1.0.0", built from kProducerVersion, instead of
    // the camera's own deviceVersion.
    case DEVICE_INFO_VERSION:
        *out = TextInfo(faults.deviceInfoDiffers ? std::string("Producer ") + kProducerVersion
                                                 : id.deviceVersion);
        break;
    // Reported the same for every camera.
    case DEVICE_INFO_TIMESTAMP_FREQUENCY:
        *out = UInt64Info(kTimestampFrequency);
        break;
    default:
        return GC_ERR_INVALID_PARAMETER;
    }
    *out = WithFaults(std::move(*out), faults);
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::devGetPort(DEV_HANDLE device, PORT_HANDLE* port) {
    // The port handle was stored in the device entry's `other` when the device was opened. A
    // nonzero getPort fault on the camera is returned instead, and *port is then left untouched.
    return withHandle<Kind::Device>(device, [&](const Entry& e) -> GC_ERROR {
        if (port == nullptr)
            return GC_ERR_INVALID_PARAMETER;
        if (const GC_ERROR rc = interfaces_[e.iface].cameras[e.dev]->faults().getPort)
            return rc;
        *port = e.other;
        return GC_ERR_SUCCESS;
    });
}

GC_ERROR Producer::devGetInfo(DEV_HANDLE device, DEVICE_INFO_CMD cmd, INFO_DATATYPE* type,
                              void* buffer, size_t* size) {
    return withHandle<Kind::Device>(device, [&](const Entry& e) -> GC_ERROR {
        // The entry's interface and camera indices locate the camera. A device entry exists only
        // while the device is open.
        auto& camera = *interfaces_[e.iface].cameras[e.dev];
        InfoValue v;
        if (const GC_ERROR rc = deviceInfo(camera, cmd, &v))
            return rc;
        // Deliver takes a fresh copy of the camera's faults, and it handles the two-step size
        // query.
        return Deliver(v, camera.faults(), type, buffer, size);
    });
}

GC_ERROR Producer::devClose(DEV_HANDLE device) {
    return withHandle<Kind::Device>(device, [&](const Entry& e) -> GC_ERROR {
        // A producer without DevClose: the device is released all the same (as when its
        // interface closes), but the call answers NOT_IMPLEMENTED.
        const bool missing = interfaces_[e.iface].cameras[e.dev]->faults().devCloseMissing;
        // The flag is read before the device is released, so the answer is settled before
        // closeDevice runs.
        closeDevice(device);
        return missing ? GC_ERR_NOT_IMPLEMENTED : GC_ERR_SUCCESS;
    });
}

GC_ERROR Producer::devGetParentIF(DEV_HANDLE device, IF_HANDLE* iface) {
    return withHandle<Kind::Device>(device, [&](const Entry& e) -> GC_ERROR {
        if (iface == nullptr)
            return GC_ERR_INVALID_PARAMETER;
        *iface = interfaces_[e.iface].handle;
        return GC_ERR_SUCCESS;
    });
}

GC_ERROR Producer::devGetNumDataStreams(DEV_HANDLE device, uint32_t* count) {
    return withHandle<Kind::Device>(device, [&](const Entry&) -> GC_ERROR {
        if (count == nullptr)
            return GC_ERR_INVALID_PARAMETER;
        *count = 0; // the simulated cameras stream nothing
        return GC_ERR_SUCCESS;
    });
}

// With no streams, every index is out of range. Once the handle checks out, the answer is
// INVALID_INDEX, and the ID buffer and size are never touched.
GC_ERROR Producer::devGetDataStreamID(DEV_HANDLE device, uint32_t, char*, size_t*) {
    return withHandle<Kind::Device>(device,
                                    [](const Entry&) -> GC_ERROR { return GC_ERR_INVALID_INDEX; });
}

// Likewise, no ID names a stream, so INVALID_ID follows the handle check.
GC_ERROR Producer::devOpenDataStream(DEV_HANDLE device, const char*, DS_HANDLE*) {
    return withHandle<Kind::Device>(device,
                                    [](const Entry&) -> GC_ERROR { return GC_ERR_INVALID_ID; });
}

} // namespace ZemSim
