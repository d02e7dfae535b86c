// A text answered with the two-step size protocol, as the small producers of the tests
// answer IDs and URLs: a null buffer asks for the size (terminator included), a smaller
// buffer is refused.
#pragma once

#include <cstring>

#include "ZemGenTL/ZemGenTL.h"

namespace zemtest {

inline GenTL::GC_ERROR CopyGenTLText(const char* value, void* buffer, size_t* size) {
    if (!size) {
        return GenTL::GC_ERR_INVALID_PARAMETER;
    }
    const size_t needed = std::strlen(value) + 1;
    if (!buffer) {
        *size = needed;
        return GenTL::GC_ERR_SUCCESS;
    }
    if (*size < needed) {
        return GenTL::GC_ERR_BUFFER_TOO_SMALL;
    }
    std::memcpy(buffer, value, needed);
    *size = needed;
    return GenTL::GC_ERR_SUCCESS;
}

} // namespace zemtest
