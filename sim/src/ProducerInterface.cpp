// The interface modules (grabber connectors): their information, their device lists and
// opening the cameras on them.
#include "ProducerCommon.h"

namespace ZemSim {

using namespace GenTL;

// `index` must be valid: callers pass a live entry's interface index or the result of
// interfaceById. Only ID, display name and TL type are known; anything else is INVALID_PARAMETER.
// Known values are garbled by the interface's own faults. Both ifGetInfo and tlGetInterfaceInfo
// use this.
GC_ERROR Producer::interfaceInfo(size_t index, INTERFACE_INFO_CMD cmd, InfoValue* out) const {
    const auto& m = interfaces_[index];
    switch (cmd) {
    case INTERFACE_INFO_ID:
        *out = TextInfo(m.config.id);
        break;
    case INTERFACE_INFO_DISPLAYNAME:
        *out = TextInfo(m.faults.hugeString ? HugeText() : m.config.displayName);
        break;
    case INTERFACE_INFO_TLTYPE:
        *out = TextInfo(TLTypeCXPName);
        break;
    default:
        return GC_ERR_INVALID_PARAMETER;
    }
    *out = WithFaults(std::move(*out), m.faults);
    return GC_ERR_SUCCESS;
}

GC_ERROR Producer::ifClose(IF_HANDLE iface) {
    return withHandle<Kind::Interface>(iface, [&](const Entry& e) -> GC_ERROR {
        const size_t index = e.iface; // closing forgets the handle and its entry
        closeInterface(index);
        // The ifClose fault is returned only after closeInterface has run, so a close that reports
        // failure has still released the interface.
        return interfaces_[index].faults.ifClose;
    });
}

GC_ERROR Producer::ifGetInfo(IF_HANDLE iface, INTERFACE_INFO_CMD cmd, INFO_DATATYPE* type,
                             void* buffer, size_t* size) {
    return withHandle<Kind::Interface>(iface, [&](const Entry& e) -> GC_ERROR {
        InfoValue v;
        if (const GC_ERROR rc = interfaceInfo(e.iface, cmd, &v))
            return rc;
        return Deliver(v, interfaces_[e.iface].faults, type, buffer, size);
    });
}

GC_ERROR Producer::ifUpdateDeviceList(IF_HANDLE iface, bool8_t* changed) {
    return withHandle<Kind::Interface>(iface, [&](const Entry& e) -> GC_ERROR {
        auto& m = interfaces_[e.iface];
        // A failing update returns before the snapshot is taken. `listed` stays as it was, so
        // counts and IDs are unchanged.
        if (m.faults.updateList != 0)
            return m.faults.updateList;
        // Every connector is listed, with or without a running camera; the list counts as
        // changed when what a connector shows changed (a camera went away, came back or
        // runs another firmware).
        std::vector<Camera::Snapshot> now;
        for (const auto& c : m.cameras)
            now.push_back(c->snapshot());
        // On the first update, any camera counts as a change: with two cameras, differs is true;
        // with none, false. Later updates compare the whole snapshot list element by element
        // against the one kept.
        const bool differs = !m.listed ? !now.empty() : !(now == m.snapshot);
        m.snapshot = std::move(now);
        m.listed = true;
        if (changed != nullptr)
            *changed = differs || m.faults.listChanged;
        return GC_ERR_SUCCESS;
    });
}

GC_ERROR Producer::ifGetNumDevices(IF_HANDLE iface, uint32_t* count) {
    return withHandle<Kind::Interface>(iface, [&](const Entry& e) -> GC_ERROR {
        if (count == nullptr)
            return GC_ERR_INVALID_PARAMETER;
        const auto& m = interfaces_[e.iface];
        if (m.faults.numChildren != 0)
            return m.faults.numChildren;
        *count = m.listed ? uint32_t(m.cameras.size()) : 0;
        return GC_ERR_SUCCESS;
    });
}

GC_ERROR Producer::ifGetDeviceID(IF_HANDLE iface, uint32_t index, char* id, size_t* size) {
    return withHandle<Kind::Interface>(iface, [&](const Entry& e) -> GC_ERROR {
        const auto& m = interfaces_[e.iface];
        // Before the list is updated, every index is invalid, matching the zero count.
        if (!m.listed || index >= m.cameras.size())
            return GC_ERR_INVALID_INDEX;
        // A negative childIdIndex can never equal a converted uint32_t index, so it fails no ID.
        if (m.faults.childIdIndex == int64_t(index))
            return GC_ERR_ERROR;
        // The two-step protocol applies: the size query, then the copy. Both steps are garbled by
        // the interface's faults.
        return DeliverText(m.cameras[index]->id(), m.faults, id, size);
    });
}

GC_ERROR Producer::ifGetDeviceInfo(IF_HANDLE iface, const char* id, DEVICE_INFO_CMD cmd,
                                   INFO_DATATYPE* type, void* buffer, size_t* size) {
    return withHandle<Kind::Interface>(iface, [&](const Entry& e) -> GC_ERROR {
        // The device need not be open. Any camera on this interface can be asked about by ID.
        const auto camera = cameraById(e.iface, id);
        if (!camera)
            return GC_ERR_INVALID_ID;
        InfoValue v;
        if (const GC_ERROR rc = deviceInfo(*camera, cmd, &v))
            return rc;
        return Deliver(v, camera->faults(), type, buffer, size);
    });
}

GC_ERROR Producer::ifOpenDevice(IF_HANDLE iface, const char* id, DEVICE_ACCESS_FLAGS flags,
                                DEV_HANDLE* device) {
    return withHandle<Kind::Interface>(iface, [&](const Entry& e) -> GC_ERROR {
        // Flags outside the READONLY…EXCLUSIVE range are rejected before any camera is searched.
        if (device == nullptr || flags < DEVICE_ACCESS_READONLY || flags > DEVICE_ACCESS_EXCLUSIVE)
            return GC_ERR_INVALID_PARAMETER;
        const size_t ifIndex = e.iface;
        const auto& cameras = interfaces_[ifIndex].cameras;
        size_t devIndex = 0;
        // This is a linear search for the first camera whose ID equals the given one. Unlike
        // ifGetDeviceID, it does not require the device list to have been updated.
        while (devIndex < cameras.size() && id != nullptr && cameras[devIndex]->id() != id)
            ++devIndex;
        if (devIndex == cameras.size())
            return GC_ERR_INVALID_ID;
        uint64_t session = 0;
        bool nullHandle = false;
        // The camera decides whether this access is granted and hands back the session that
        // identifies this opening. It may also ask, through a fault, for a null handle.
        if (const GC_ERROR rc = cameras[devIndex]->open(flags, &session, &nullHandle))
            return rc;
        // Success with a null handle: no entry is registered, so the caller has nothing to close
        // or query.
        if (nullHandle) {
            *device = nullptr;
            return GC_ERR_SUCCESS;
        }
        // The device and its port share the session and point at each other through `other`. The
        // device entry is created first with `other` empty, then patched once the port handle
        // exists.
        void* dev = newHandle(Entry{Kind::Device, ifIndex, devIndex, session});
        void* port = newHandle(Entry{Kind::Port, ifIndex, devIndex, session, dev});
        handles_[dev].other = port;
        *device = dev;
        return GC_ERR_SUCCESS;
    });
}

GC_ERROR Producer::ifGetParentTL(IF_HANDLE iface, TL_HANDLE* system) {
    return withHandle<Kind::Interface>(iface, [&](const Entry&) -> GC_ERROR {
        if (system == nullptr)
            return GC_ERR_INVALID_PARAMETER;
        *system = system_;
        return GC_ERR_SUCCESS;
    });
}

} // namespace ZemSim
