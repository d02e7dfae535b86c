// An interface of an open transport (for example one port of a frame grabber): the list
// of its devices and their information.
#pragma once

#include <cstdint>

#include "ZemCam/Export.h"
#include "ZemCam/Types.h"

namespace ZemCam {

class InterfaceImpl;
class Transport;

// One GenTL interface, opened by its index in the transport's interface list. The caller
// creates and deletes it; the transport closes it when the transport closes or finds its
// interface list changed, and the interface closes every Device opened on it likewise.
class ZEMCAM_API Interface {
public:
    // Opens interface `index` of `parent` (whose interface list must have been updated).
    // `result` (may be null) receives OK, InvalidArgs (null parent or unknown index),
    // StillOpened (an Interface of that index is open) or IOError (the producer refused).
    // The object exists also on failure, closed.
    Interface(Transport* parent, int index, Result* result);
    // Closes, then frees everything.
    ~Interface();
    Interface(const Interface&) = delete;
    Interface& operator=(const Interface&) = delete;

    // Closes every device opened on the interface, then the interface. Safe to call
    // repeatedly.
    void Close();
    // Whether the interface is open.
    bool IsOpened() const;

    // The transport it was opened on; null unless open.
    Transport* GetParent() const;
    // The index given when constructing, kept also when opening failed.
    int GetIndex() const;
    // Information copied from the transport when opening; "" when opening failed early.
    const char* GetID() const;
    const char* GetDisplayName() const;
    const char* GetTLType() const;

    // Reads the producer's device list (a negative timeout waits without limit). When the
    // list changed, every device opened on the interface is closed. `changed` (may be
    // null) receives whether the producer reported a change; false on failure.
    // Returns OK, NotOpened (the interface is closed) or IOError.
    Result UpdateDeviceList(int timeoutMs, bool* changed);
    // The count read by the last UpdateDeviceList; 0 before the first.
    int GetNumDevices() const;

    // Information of device `index` (the list must have been updated); "" or 0 for an
    // index out of range or one the producer cannot tell. Strings stay valid until the
    // next list update that finds a change, or until the interface is closed.
    const char* GetDeviceID(int index);
    const char* GetDeviceVendorName(int index);
    const char* GetDeviceModelName(int index);
    const char* GetDeviceTLType(int index);
    const char* GetDeviceDisplayName(int index);
    const char* GetDeviceUserDefinedName(int index);
    const char* GetDeviceSerialNumber(int index);
    const char* GetDeviceVersion(int index);
    AccessStatus GetDeviceAccessStatus(int index);
    std::uint64_t GetDeviceTimestampFrequency(int index);

    // The library's own view of the interface; of no use outside the library.
    InterfaceImpl* GetImpl() const { return m_impl; }

private:
    InterfaceImpl* m_impl;
};

} // namespace ZemCam
