#pragma once

#include "GenApi/IValue.h"

namespace GenApi_3_2 {

class GENAPI_API IRegister : virtual public IValue {
public:
    // Writes Length bytes (at most GetLength()) at the register's address.
    // Raises AccessException when the node is not writable, InvalidArgumentException for a
    // null buffer or a Length over GetLength().
    virtual void Set(const uint8_t* pBuffer, int64_t Length, bool Verify = true) = 0;
    // Reads the register; Length must equal GetLength().
    // Raises AccessException when the node is not readable, InvalidArgumentException for a
    // null buffer or another Length.
    virtual void Get(uint8_t* pBuffer, int64_t Length, bool Verify = false,
                     bool IgnoreCache = false) = 0;
    // Length or pLength, in bytes; raises RuntimeException when the register has neither.
    virtual int64_t GetLength() = 0;
    // The sum of the register's address terms: Address, pAddress, pIndex times its offset,
    // and address formulas.
    virtual int64_t GetAddress() = 0;
};

} // namespace GenApi_3_2
