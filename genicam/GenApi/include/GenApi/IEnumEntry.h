#pragma once

#include "GenApi/IValue.h"

namespace GenApi_3_2 {

class GENAPI_API IEnumEntry : virtual public IValue {
public:
    virtual int64_t GetValue() = 0;
    // The entry's Symbolic element, else its Name attribute.
    virtual gcstring GetSymbolic() const = 0;
    virtual double GetNumericValue() = 0;
    virtual bool IsSelfClearing() = 0;
};

} // namespace GenApi_3_2
