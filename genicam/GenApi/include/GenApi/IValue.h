#pragma once

#include "GenApi/INode.h"

namespace GenApi_3_2 {

// Text access that every value node offers.
class GENAPI_API IValue : virtual public IBase {
public:
    virtual INode* GetNode() = 0;
    // Integers in decimal, enumerations by symbolic name, booleans 1/0, floats in the
    // shortest form that reads back, commands "0", categories their name, registers "0x"
    // followed by the bytes in hex.
    virtual gcstring ToString(bool Verify = false, bool IgnoreCache = false) = 0;
    virtual void FromString(const gcstring& ValueStr, bool Verify = true) = 0;
    virtual bool IsValueCacheValid() const = 0;
};

} // namespace GenApi_3_2
