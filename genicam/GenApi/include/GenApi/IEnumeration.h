#pragma once

#include "GenApi/IEnumEntry.h"

namespace GenApi_3_2 {

class GENAPI_API IEnumeration : virtual public IValue {
public:
    // Symbolic names of the entries that are implemented and available.
    virtual void GetSymbolics(StringList_t& Symbolics) = 0;
    // Every entry, in document order.
    virtual void GetEntries(NodeList_t& Entries) = 0;
    // Raises AccessException when the node is not writable (with Verify, also when the
    // entry is not available), InvalidArgumentException when no entry has that value.
    virtual void SetIntValue(int64_t Value, bool Verify = true) = 0;
    // The value the enumeration holds; raises AccessException when it is not readable.
    virtual int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false) = 0;
    // Null when no entry has that symbolic name.
    virtual IEnumEntry* GetEntryByName(const gcstring& Symbolic) = 0;
    // Null when no entry has that value.
    virtual IEnumEntry* GetEntry(int64_t IntValue) = 0;
    // The entry whose value the enumeration holds; raises when none has it.
    virtual IEnumEntry* GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) = 0;

    IEnumeration& operator=(const gcstring& Symbolic) {
        FromString(Symbolic);
        return *this;
    }
};

} // namespace GenApi_3_2
