#pragma once

#include "GenApi/INode.h"

namespace GenApi_3_2 {

// Text access that every value node offers.
class GENAPI_API IValue : virtual public IBase {
public:
    // The node itself; never null.
    virtual INode* GetNode() = 0;
    // Integers in decimal, enumerations by symbolic name, booleans 1/0, floats in the
    // shortest form that reads back, commands "0", categories their name, registers "0x"
    // followed by the bytes in hex. Raises AccessException when the node is not readable.
    virtual gcstring ToString(bool Verify = false, bool IgnoreCache = false) = 0;
    // Sets the value from its string form; raises AccessException when the node is not
    // writable, InvalidArgumentException when the text is no value of the node, and what
    // the typed SetValue raises.
    virtual void FromString(const gcstring& ValueStr, bool Verify = true) = 0;
    // True while the node's register bytes are cached; false for nodes without a register.
    virtual bool IsValueCacheValid() const = 0;
};

} // namespace GenApi_3_2
