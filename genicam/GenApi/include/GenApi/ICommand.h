#pragma once

#include "GenApi/IValue.h"

namespace GenApi_3_2 {

class GENAPI_API ICommand : virtual public IValue {
public:
    // Writes the command value to the command's register.
    // Raises AccessException when the command is not writable.
    virtual void Execute(bool Verify = true) = 0;
    // Reads the register past the cache; done when it no longer holds the command value.
    // A write-only register reports done at once, without reading.
    virtual bool IsDone(bool Verify = true) = 0;
};

} // namespace GenApi_3_2
