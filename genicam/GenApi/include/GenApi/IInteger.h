#pragma once

#include "GenApi/IValue.h"

namespace GenApi_3_2 {

class GENAPI_API IInteger : virtual public IValue {
public:
    // Raises AccessException when the node is not writable and, with Verify,
    // OutOfRangeException outside Min..Max or off Min plus a multiple of Inc.
    virtual void SetValue(int64_t Value, bool Verify = true) = 0;
    // Raises AccessException when the node is not readable, and what reading raises (the
    // port's errors; RuntimeException for a value the description cannot give).
    virtual int64_t GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    // An Integer's Min or pMin (IPV4Address, MACAddress: 0), else its target's when it
    // forwards without an index, else the int64 range; a register's: its field's range.
    virtual int64_t GetMin() = 0;
    // As GetMin, for the maximum (IPV4Address 0xFFFFFFFF, MACAddress 0xFFFFFFFFFFFF).
    virtual int64_t GetMax() = 0;
    // An Integer's Inc or pInc (at least 1), else its target's, else 1.
    virtual int64_t GetInc() = 0;
    // The Representation element; PureNumber when absent.
    virtual ERepresentation GetRepresentation() = 0;
    // The Unit element; "" when absent.
    virtual gcstring GetUnit() const = 0;

    IInteger& operator=(int64_t Value) {
        SetValue(Value);
        return *this;
    }
    int64_t operator()() { return GetValue(); }
};

} // namespace GenApi_3_2
