#pragma once

#include "GenApi/IBase.h"

namespace GenApi_3_2 {

// A register space the node map reads and writes; implemented by callers (e.g. a GenTL
// port). Failures are raised as GenICam exceptions (TimeoutException, AccessException).
class GENAPI_API IPort : virtual public IBase {
public:
    virtual void Read(void* pBuffer, int64_t Address, int64_t Length) = 0;
    virtual void Write(const void* pBuffer, int64_t Address, int64_t Length) = 0;
};

} // namespace GenApi_3_2
