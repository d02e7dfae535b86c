#pragma once

#include "GenApi/IValue.h"

namespace GenApi_3_2 {

class GENAPI_API IRegister : virtual public IValue {
public:
    // Writes Length bytes (at most GetLength()) at the register's address.
    virtual void Set(const uint8_t* pBuffer, int64_t Length, bool Verify = true) = 0;
    // Reads the register; Length must equal GetLength().
    virtual void Get(uint8_t* pBuffer, int64_t Length, bool Verify = false,
                     bool IgnoreCache = false) = 0;
    virtual int64_t GetLength() = 0;
    virtual int64_t GetAddress() = 0;
};

} // namespace GenApi_3_2
