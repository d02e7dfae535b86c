// The system module: the producer's own information (also for GCGetInfo), opening and
// closing it, and the list of interfaces.
#include "ProducerCommon.h"

#include <dlfcn.h>

#include <cstdlib>

namespace ZemSim {

using namespace GenTL;

namespace {

// Shown as TL_INFO_DISPLAYNAME unless the hugeString fault replaces it.
constexpr const char kDisplayName[] = "Zemtec ZemSim CoaXPress producer";

// dladdr on a function of this library yields the file that was loaded. realpath resolves symlinks
// and relative parts. If realpath fails, the name dladdr gave is used; if dladdr fails, the result
// is an empty string.
std::string producerPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&producerPath), &info) == 0 || info.dli_fname == nullptr)
        return {};
    char resolved[4096];
    if (realpath(info.dli_fname, resolved) != nullptr)
        return resolved;
    return info.dli_fname;
}

// For example, "/opt/cti/sim.cti" gives "sim.cti". A path without a slash comes back whole, and an
// empty path stays empty.
std::string baseName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// The producer-wide faults_ garble every known value. Unknown commands return INVALID_PARAMETER
// unchanged. Both getInfo, which needs no system handle, and tlGetInfo answer from here.
GC_ERROR Producer::systemInfo(TL_INFO_CMD cmd, InfoValue* out) const {
    switch (cmd) {
    case TL_INFO_ID:
        *out = TextInfo(kProducerId);
        break;
    case TL_INFO_VENDOR:
        *out = TextInfo(kProducerVendor);
        break;
    case TL_INFO_MODEL:
        *out = TextInfo(kProducerModel);
        break;
    case TL_INFO_VERSION:
        *out = TextInfo(kProducerVersion);
        break;
    case TL_INFO_TLTYPE:
        *out = TextInfo(TLTypeCXPName);
        break;
    case TL_INFO_NAME:
        *out = TextInfo(baseName(producerPath()));
        break;
    case TL_INFO_PATHNAME:
        *out = TextInfo(producerPath());
        break;
    case TL_INFO_DISPLAYNAME:
        *out = TextInfo(faults_.hugeString ? HugeText() : kDisplayName);
        break;
    case TL_INFO_CHAR_ENCODING:
        *out = Int32Info(TL_CHAR_ENCODING_ASCII);
        break;
    case TL_INFO_GENTL_VER_MAJOR:
        *out = UInt32Info(ZEM_GENTL_VERSION_MAJOR);
        break;
    case TL_INFO_GENTL_VER_MINOR:
        *out = UInt32Info(ZEM_GENTL_VERSION_MINOR);
        break;
    default:
        return GC_ERR_INVALID_PARAMETER;
    }
    *out = WithFaults(std::move(*out), faults_);
    return GC_ERR_SUCCESS;
}

// This needs only initialisation, not an open system. The tlInfoMissing fault does not affect it.
GC_ERROR Producer::getInfo(TL_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer, size_t* size) {
    return locked([&]() -> GC_ERROR {
        InfoValue v;
        if (const GC_ERROR rc = systemInfo(cmd, &v))
            return rc;
        return Deliver(v, faults_, type, buffer, size);
    });
}

// Only one system handle exists at a time: a second open is RESOURCE_IN_USE until tlClose. The
// tlOpen fault is checked after that, so a failing open creates no handle.
GC_ERROR Producer::tlOpen(TL_HANDLE* system) {
    return locked([&]() -> GC_ERROR {
        if (system == nullptr)
            return GC_ERR_INVALID_PARAMETER;
        if (system_ != nullptr)
            return GC_ERR_RESOURCE_IN_USE;
        if (faults_.tlOpen != 0)
            return faults_.tlOpen;
        system_ = newHandle(Entry{Kind::System});
        *system = system_;
        return GC_ERR_SUCCESS;
    });
}

GC_ERROR Producer::tlClose(TL_HANDLE system) {
    return withHandle<Kind::System>(system, [&](const Entry&) -> GC_ERROR {
        // Every interface is closed first, then the system handle is forgotten. The interface list
        // must be updated again before tlGetNumInterfaces reports anything.
        for (size_t i = 0; i < interfaces_.size(); ++i)
            closeInterface(i);
        handles_.erase(system_);
        system_ = nullptr;
        interfacesListed_ = false;
        // The tlClose fault is returned after everything is already closed.
        return faults_.tlClose;
    });
}

GC_ERROR Producer::tlGetInfo(TL_HANDLE system, TL_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer,
                             size_t* size) {
    return withHandle<Kind::System>(system, [&](const Entry&) -> GC_ERROR {
        // This fault applies to TLGetInfo only; GCGetInfo still answers the same commands.
        if (faults_.tlInfoMissing)
            return GC_ERR_NOT_IMPLEMENTED;
        InfoValue v;
        if (const GC_ERROR rc = systemInfo(cmd, &v))
            return rc;
        return Deliver(v, faults_, type, buffer, size);
    });
}

GC_ERROR Producer::tlUpdateInterfaceList(TL_HANDLE system, bool8_t* changed) {
    return withHandle<Kind::System>(system, [&](const Entry&) -> GC_ERROR {
        if (faults_.updateList != 0)
            return faults_.updateList;
        // The grabbers of a scenario are fixed: the list changes only from empty to full.
        const bool differs = !interfacesListed_ && !interfaces_.empty();
        interfacesListed_ = true;
        if (changed != nullptr)
            *changed = differs || faults_.listChanged;
        return GC_ERR_SUCCESS;
    });
}

GC_ERROR Producer::tlGetNumInterfaces(TL_HANDLE system, uint32_t* count) {
    return withHandle<Kind::System>(system, [&](const Entry&) -> GC_ERROR {
        if (count == nullptr)
            return GC_ERR_INVALID_PARAMETER;
        if (faults_.numChildren != 0)
            return faults_.numChildren;
        *count = interfacesListed_ ? uint32_t(interfaces_.size()) : 0;
        return GC_ERR_SUCCESS;
    });
}

GC_ERROR Producer::tlGetInterfaceID(TL_HANDLE system, uint32_t index, char* id, size_t* size) {
    return withHandle<Kind::System>(system, [&](const Entry&) -> GC_ERROR {
        // Every index is invalid until the list is updated, matching the zero count.
        if (!interfacesListed_ || index >= interfaces_.size())
            return GC_ERR_INVALID_INDEX;
        // A negative childIdIndex never equals a converted uint32_t index.
        if (faults_.childIdIndex == int64_t(index))
            return GC_ERR_ERROR;
        return DeliverText(interfaces_[index].config.id, faults_, id, size);
    });
}

GC_ERROR Producer::tlGetInterfaceInfo(TL_HANDLE system, const char* id, INTERFACE_INFO_CMD cmd,
                                      INFO_DATATYPE* type, void* buffer, size_t* size) {
    return withHandle<Kind::System>(system, [&](const Entry&) -> GC_ERROR {
        const auto index = interfaceById(id);
        if (!index)
            return GC_ERR_INVALID_ID;
        InfoValue v;
        if (const GC_ERROR rc = interfaceInfo(*index, cmd, &v))
            return rc;
        // Delivered with the interface's faults, not the producer's, exactly as ifGetInfo does.
        return Deliver(v, interfaces_[*index].faults, type, buffer, size);
    });
}

GC_ERROR Producer::tlOpenInterface(TL_HANDLE system, const char* id, IF_HANDLE* iface) {
    return withHandle<Kind::System>(system, [&](const Entry&) -> GC_ERROR {
        if (iface == nullptr)
            return GC_ERR_INVALID_PARAMETER;
        const auto index = interfaceById(id);
        if (!index)
            return GC_ERR_INVALID_ID;
        auto& m = interfaces_[*index];
        // Either the interface's or the producer's fault gives success with a null handle. No
        // entry is made, and this is checked before the in-use test, so it can repeat.
        if (m.faults.openInterfaceNullHandle || faults_.openInterfaceNullHandle) {
            *iface = nullptr;
            return GC_ERR_SUCCESS;
        }
        // Each interface has at most one handle; a second open is RESOURCE_IN_USE until ifClose or
        // tlClose.
        if (m.handle != nullptr)
            return GC_ERR_RESOURCE_IN_USE;
        m.handle = newHandle(Entry{Kind::Interface, *index});
        *iface = m.handle;
        return GC_ERR_SUCCESS;
    });
}

} // namespace ZemSim
