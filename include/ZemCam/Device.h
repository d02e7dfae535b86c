// A camera below an open interface: opening, register access and its features.
#pragma once

#include <cstdint>

#include "ZemCam/Export.h"
#include "ZemCam/Feature.h"
#include "ZemCam/Types.h"

namespace ZemCam {

class DeviceImpl;
class Interface;

// One GenTL remote device, opened for exclusive use by its index in the interface's
// device list. Opening reads the device's description (from the XML cache when it is
// confirmed by the device) and builds its feature list. The caller creates and deletes
// it; the interface closes it when the interface closes or finds its device list changed.
class ZEMCAM_API Device {
public:
    // Opens device `index` of `parent` (whose device list must have been updated).
    // `useXMLCache` allows a cached description; the description read from the device is
    // always stored. `result` (may be null) receives OK, InvalidArgs (null parent or
    // unknown index), StillOpened (a Device of that index is open, or the device is in
    // use), AccessDenied, IOError (the producer refused, or no port) or the failure of
    // reading the description (Timeout, AccessError, NotOpened). The object exists also
    // on failure, closed.
    Device(Interface* parent, int index, bool useXMLCache, Result* result);
    // The same, using the cache when GetXMLCacheEnable() is true.
    Device(Interface* parent, int index, Result* result);
    // Closes, then frees everything.
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Destroys the features and closes the device. Safe to call repeatedly.
    void Close();
    // Whether the device is open.
    bool IsOpened() const;

    // The interface it was opened on; null unless open.
    Interface* GetParent() const;
    // The index given when constructing.
    int GetIndex() const;
    // Information copied from the interface when opening; "" or 0 when opening failed
    // before it was read. Valid while the object lives.
    const char* GetID() const;
    const char* GetVendorName() const;
    const char* GetModelName() const;
    const char* GetTLType() const;
    const char* GetDisplayName() const;
    const char* GetUserDefinedName() const;
    const char* GetSerialNumber() const;
    const char* GetVersion() const;
    AccessStatus GetAccessStatus() const;
    std::uint64_t GetTimestampFrequency() const;

    // One register transfer of `size` bytes on the device's port (open device, buffer of
    // at least `size` bytes). Returns OK, NotOpened, InvalidArgs (negative size or null
    // buffer), Timeout or AccessError.
    Result Read(unsigned long address, void* buffer, int size);
    Result Write(unsigned long address, const void* buffer, int size);

    // The number of features; 0 unless open.
    int GetNumFeatures() const;
    // The feature at `index` (valid until Close), or the placeholder; never null.
    Feature* GetFeature(int index) const;
    // The index of the feature of that name (case-sensitive), or -1.
    int GetFeatureIndex(const char* name) const;

    // The library's own view of the device; of no use outside the library.
    DeviceImpl* GetImpl() const { return m_impl; }

private:
    DeviceImpl* m_impl;
};

} // namespace ZemCam
