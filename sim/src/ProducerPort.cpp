// Ports: the camera's port from DevGetPort, whose transfers reach the camera, and the
// module handles, which are ports without registers or description.
#include "ProducerCommon.h"

#include "PortInfo.h"

namespace ZemSim {

using namespace GenTL;

namespace {

// A stacked transfer: the entries one after the other until one fails; `*count` is then
// the number of entries done.
template <typename Transfer>
GC_ERROR eachEntry(PORT_REGISTER_STACK_ENTRY* entries, size_t* count, Transfer&& transfer) {
    // A null count, or null entries with a nonzero count, is INVALID_PARAMETER. A zero count with
    // null entries succeeds and transfers nothing.
    if (count == nullptr || (entries == nullptr && *count != 0))
        return GC_ERR_INVALID_PARAMETER;
    const size_t n = *count;
    for (size_t i = 0; i < n; ++i) {
        // Transfers work on a copy of Size, so the entry's Size is never written back. With three
        // entries where the second fails, *count becomes 1; on success *count keeps its input
        // value.
        size_t size = entries[i].Size;
        if (const GC_ERROR rc = transfer(entries[i], &size)) {
            *count = i;
            return rc;
        }
    }
    return GC_ERR_SUCCESS;
}

} // namespace

GC_ERROR Producer::portCamera(PORT_HANDLE port, std::shared_ptr<Camera>* camera,
                              uint64_t* session) {
    // The shared_ptr copy keeps the camera alive while the transfer runs after the lock is
    // released. Module handles are found here too, which is why the kind is checked.
    return withPort(port, [&](const Entry& e) -> GC_ERROR {
        if (e.kind != Kind::Port)
            return GC_ERR_NOT_IMPLEMENTED; // module ports have no registers here
        *camera = interfaces_[e.iface].cameras[e.dev];
        *session = e.session;
        return GC_ERR_SUCCESS;
    });
}

// Transfers leave the producer's lock before they reach the camera, so that transfers to
// different cameras overlap.
GC_ERROR Producer::readPort(PORT_HANDLE port, uint64_t address, void* buffer, size_t* size) {
    std::shared_ptr<Camera> camera;
    uint64_t session = 0;
    if (const GC_ERROR rc = portCamera(port, &camera, &session))
        return rc;
    // The port entry's session is passed along with the transfer. No producer lock is held here.
    return camera->read(session, address, buffer, size);
}

GC_ERROR Producer::writePort(PORT_HANDLE port, uint64_t address, const void* buffer, size_t* size) {
    std::shared_ptr<Camera> camera;
    uint64_t session = 0;
    if (const GC_ERROR rc = portCamera(port, &camera, &session))
        return rc;
    return camera->write(session, address, buffer, size);
}

GC_ERROR Producer::readPortStacked(PORT_HANDLE port, PORT_REGISTER_STACK_ENTRY* entries,
                                   size_t* count) {
    // Each entry goes through readPort and finds the port again under the lock. If the port is
    // closed partway, that entry fails with INVALID_HANDLE, and *count tells how many were done.
    return eachEntry(entries, count, [&](PORT_REGISTER_STACK_ENTRY& entry, size_t* size) {
        return readPort(port, entry.Address, entry.pBuffer, size);
    });
}

GC_ERROR Producer::writePortStacked(PORT_HANDLE port, PORT_REGISTER_STACK_ENTRY* entries,
                                    size_t* count) {
    return eachEntry(entries, count, [&](PORT_REGISTER_STACK_ENTRY& entry, size_t* size) {
        return writePort(port, entry.Address, entry.pBuffer, size);
    });
}

GC_ERROR Producer::modulePortInfo(const Entry& e, PORT_INFO_CMD cmd, InfoValue* out) const {
    // Indexed by Kind's value: System 0, Interface 1, Device 2. getPortInfo sends camera ports
    // (Kind::Port) to the camera instead, so only these three reach here.
    static const char* const modules[] = {"TLSystem", "TLInterface", "TLDevice"};
    static const char* const ports[] = {"TLPort", "InterfacePort", "DevicePort"};
    const int k = int(e.kind);
    PortFacts port;
    // The port's ID is the ID of the module it belongs to: the producer, the connector or the
    // camera.
    port.id = e.kind == Kind::System      ? std::string(kProducerId)
              : e.kind == Kind::Interface ? interfaces_[e.iface].config.id
                                          : interfaces_[e.iface].cameras[e.dev]->id();
    port.vendor = kProducerVendor;
    port.model = kProducerModel;
    port.module = modules[k];
    port.version = kProducerVersion;
    port.portName = ports[k];
    port.notImplemented = true; // no module description or registers are offered
    return PortInfo(port, cmd, out);
}

GC_ERROR Producer::getPortInfo(PORT_HANDLE port, PORT_INFO_CMD cmd, INFO_DATATYPE* type,
                               void* buffer, size_t* size) {
    return withPort(port, [&](const Entry& e) -> GC_ERROR {
        InfoValue v;
        // A camera port answers from the camera for this opening's session, garbled by that
        // camera's faults.
        if (e.kind == Kind::Port) {
            auto& camera = *interfaces_[e.iface].cameras[e.dev];
            if (const GC_ERROR rc = camera.portInfo(e.session, cmd, &v))
                return rc;
            const auto faults = camera.faults();
            return Deliver(WithFaults(std::move(v), faults), faults, type, buffer, size);
        }
        if (const GC_ERROR rc = modulePortInfo(e, cmd, &v))
            return rc;
        // Module port information is delivered with a default-constructed Faults, not the
        // producer's or an interface's.
        return Deliver(v, Faults{}, type, buffer, size);
    });
}

GC_ERROR Producer::getNumPortURLs(PORT_HANDLE port, uint32_t* count) {
    return withPort(port, [&](const Entry& e) -> GC_ERROR {
        if (count == nullptr)
            return GC_ERR_INVALID_PARAMETER;
        *count = e.kind == Kind::Port ? interfaces_[e.iface].cameras[e.dev]->numUrls() : 0;
        return GC_ERR_SUCCESS;
    });
}

GC_ERROR Producer::getPortURLInfo(PORT_HANDLE port, uint32_t index, URL_INFO_CMD cmd,
                                  INFO_DATATYPE* type, void* buffer, size_t* size) {
    return withPort(port, [&](const Entry& e) -> GC_ERROR {
        if (e.kind != Kind::Port)
            return GC_ERR_INVALID_INDEX; // module ports offer no description
        auto& camera = *interfaces_[e.iface].cameras[e.dev];
        InfoValue v;
        bool zeroSize = false;
        if (const GC_ERROR rc = camera.urlInfo(index, cmd, &v, &zeroSize))
            return rc;
        const auto faults = camera.faults();
        const GC_ERROR rc = Deliver(WithFaults(std::move(v), faults), faults, type, buffer, size);
        // A camera asking for zero size gets its value delivered, but the size reported back is 0.
        // This applies only when a buffer was filled, not to the size query.
        if (rc == GC_ERR_SUCCESS && buffer != nullptr && zeroSize)
            *size = 0;
        return rc;
    });
}

GC_ERROR Producer::getPortURL(PORT_HANDLE port, char* url, size_t* size) {
    // The data type is filled in by getPortURLInfo but not passed back to the caller.
    INFO_DATATYPE type = 0;
    // This is the URL_INFO_URL of the first URL, so every fault and check of getPortURLInfo
    // applies.
    return getPortURLInfo(port, 0, URL_INFO_URL, &type, url, size);
}

} // namespace ZemSim
