#pragma once

#include "GenApi/IValue.h"

namespace GenApi_3_2 {

class GENAPI_API IBoolean : virtual public IValue {
public:
    virtual void SetValue(bool Value, bool Verify = true) = 0;
    virtual bool GetValue(bool Verify = false, bool IgnoreCache = false) = 0;

    IBoolean& operator=(bool Value) {
        SetValue(Value);
        return *this;
    }
    bool operator()() { return GetValue(); }
};

} // namespace GenApi_3_2
