#pragma once

#include "GenApi/IValue.h"

namespace GenApi_3_2 {

class GENAPI_API IEnumEntry : virtual public IValue {
public:
    // The entry's Value.
    virtual int64_t GetValue() = 0;
    // The entry's Symbolic element, else its Name attribute.
    virtual gcstring GetSymbolic() const = 0;
    // The NumericValue element, else the Value.
    virtual double GetNumericValue() = 0;
    // True when the device sets the enumeration back by itself after this entry is set.
    virtual bool IsSelfClearing() = 0;
};

} // namespace GenApi_3_2
