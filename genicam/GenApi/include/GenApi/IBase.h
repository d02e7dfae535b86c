#pragma once

#include "GenApi/Types.h"

namespace GenApi_3_2 {

// The root of every GenApi interface.
class GENAPI_API IBase {
public:
    // NI, NA, WO, RO or RW: the node's own predicates and ImposedAccessMode combined with the
    // modes of everything it reads; raises what reading a predicate raises (e.g. a port's
    // TimeoutException).
    virtual EAccessMode GetAccessMode() const = 0;
    virtual ~IBase() = default;
};

} // namespace GenApi_3_2
