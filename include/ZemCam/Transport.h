// The transport: one loaded GenTL producer with its opened system module, the list of
// its interfaces and their information.
#pragma once

#include "ZemCam/Export.h"
#include "ZemCam/Types.h"

namespace ZemCam {

class TransportImpl;

// The root of the object tree. The caller creates and deletes it, and deletes it last or
// first as it likes: closing or deleting a transport closes every Interface opened on it
// (the Interface objects stay the caller's, and report closed).
class ZEMCAM_API Transport {
public:
    // Loads the producer file `ctiPath` and opens its system module. `result` (may be
    // null) receives OK, InvalidFile (the file cannot be loaded) or IOError (the producer
    // refused to initialise or open). The object exists also on failure, closed.
    Transport(const char* ctiPath, Result* result);
    // Closes, then frees everything, the producer included.
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // Closes every interface opened on the transport, the system module and the
    // producer. Safe to call repeatedly.
    void Close();
    // Whether the system module is open.
    bool IsOpened() const;

    // System information read when opening; "" or 0 when the producer did not tell it.
    // The strings stay valid until the transport is deleted.
    const char* GetID() const;
    const char* GetVendorName() const;
    const char* GetModelName() const;
    const char* GetVersion() const;
    const char* GetTLType() const;
    const char* GetName() const;
    const char* GetPathname() const;
    const char* GetDisplayName() const;
    int GetCharEncoding() const;
    unsigned int GetTLMajorVersion() const;
    unsigned int GetTLMinorVersion() const;

    // Reads the producer's interface list (a negative timeout waits without limit). When
    // the list changed, every interface opened on the transport is closed. `changed` (may
    // be null) receives whether the producer reported a change; false on failure.
    // Returns OK, NotOpened (the transport is closed) or IOError.
    Result UpdateInterfaceList(int timeoutMs, bool* changed);
    // The count read by the last UpdateInterfaceList; 0 before the first.
    int GetNumInterfaces() const;

    // Information of interface `index` (the list must have been updated); "" for an index
    // out of range or one the producer cannot tell. Valid until the next list update that
    // finds a change, or until the transport is closed.
    const char* GetInterfaceID(int index) const;
    const char* GetInterfaceDisplayName(int index) const;
    const char* GetInterfaceTLType(int index) const;

    // The library's own view of the transport; of no use outside the library.
    TransportImpl* GetImpl() const { return m_impl; }

private:
    TransportImpl* m_impl;
};

} // namespace ZemCam
