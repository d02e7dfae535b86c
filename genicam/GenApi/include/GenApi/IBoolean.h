#pragma once

#include "GenApi/IValue.h"

namespace GenApi_3_2 {

class GENAPI_API IBoolean : virtual public IValue {
public:
    // Writes OnValue (true) or OffValue (false); raises AccessException when the node is
    // not writable.
    virtual void SetValue(bool Value, bool Verify = true) = 0;
    // Raises AccessException when the node is not readable, RuntimeException when the value
    // read is neither OnValue nor OffValue.
    virtual bool GetValue(bool Verify = false, bool IgnoreCache = false) = 0;

    IBoolean& operator=(bool Value) {
        SetValue(Value);
        return *this;
    }
    bool operator()() { return GetValue(); }
};

} // namespace GenApi_3_2
