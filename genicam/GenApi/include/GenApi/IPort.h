#pragma once

#include "GenApi/IBase.h"

namespace GenApi_3_2 {

// A register space the node map reads and writes; implemented by callers (e.g. a GenTL
// port). Failures are raised as GenICam exceptions (TimeoutException, AccessException).
class GENAPI_API IPort : virtual public IBase {
public:
    // Reads Length bytes at Address into pBuffer. A Port node of a node map raises
    // AccessException while nothing is connected to it.
    virtual void Read(void* pBuffer, int64_t Address, int64_t Length) = 0;
    // Writes Length bytes of pBuffer at Address; raises as Read does.
    virtual void Write(const void* pBuffer, int64_t Address, int64_t Length) = 0;
};

} // namespace GenApi_3_2
