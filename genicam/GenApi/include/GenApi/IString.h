#pragma once

#include "GenApi/IValue.h"

namespace GenApi_3_2 {

class GENAPI_API IString : virtual public IValue {
public:
    virtual void SetValue(const gcstring& Value, bool Verify = true) = 0;
    virtual gcstring GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual int64_t GetMaxLength() = 0;
};

} // namespace GenApi_3_2
