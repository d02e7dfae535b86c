#pragma once

#include "GenApi/Types.h"

namespace GenApi_3_2 {

// The root of every GenApi interface.
class GENAPI_API IBase {
public:
    virtual EAccessMode GetAccessMode() const = 0;
    virtual ~IBase() = default;
};

} // namespace GenApi_3_2
