#pragma once

#include "GenApi/IValue.h"

namespace GenApi_3_2 {

class GENAPI_API IFloat : virtual public IValue {
public:
    // Raises AccessException when the node is not writable and, with Verify,
    // OutOfRangeException outside Min..Max.
    virtual void SetValue(double Value, bool Verify = true) = 0;
    // Raises AccessException when the node is not readable, and what reading raises.
    virtual double GetValue(bool Verify = false, bool IgnoreCache = false) = 0;
    // Min or pMin, else the target's when the node forwards without an index, else the
    // lowest double.
    virtual double GetMin() = 0;
    // As GetMin, for the maximum.
    virtual double GetMax() = 0;
    // True for a Float with Inc or pInc.
    virtual bool HasInc() = 0;
    // 0 when the node has no increment.
    virtual double GetInc() = 0;
    // The Representation element; PureNumber when absent.
    virtual ERepresentation GetRepresentation() = 0;
    // The Unit element; "" when absent.
    virtual gcstring GetUnit() const = 0;
    // The DisplayNotation element; fnAutomatic when absent.
    virtual EDisplayNotation GetDisplayNotation() const = 0;
    // The DisplayPrecision element; 6 when absent.
    virtual int64_t GetDisplayPrecision() const = 0;

    IFloat& operator=(double Value) {
        SetValue(Value);
        return *this;
    }
    double operator()() { return GetValue(); }
};

} // namespace GenApi_3_2
