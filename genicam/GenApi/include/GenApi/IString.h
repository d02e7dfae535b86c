#pragma once

#include "GenApi/IValue.h"

namespace GenApi_3_2 {

class GENAPI_API IString : virtual public IValue {
public:
    // Raises AccessException when the node is not writable; a StringReg raises
    // OutOfRangeException for a text longer than its register.
    virtual void SetValue(const gcstring& Value, bool Verify = true) = 0;
    // Raises AccessException when the node is not readable; a StringReg's text ends at the
    // first NUL.
    virtual gcstring GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    // A StringReg's register length; 4096 for other strings.
    virtual int64_t GetMaxLength() = 0;
};

} // namespace GenApi_3_2
