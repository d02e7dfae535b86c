// Information values of the GenTL info queries and their delivery with the two-step
// size protocol, including the faults that garble them.
#pragma once

#include "Faults.h"

#include "ZemGenTL/ZemGenTL.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZemSim {

struct InfoValue {
    GenTL::INFO_DATATYPE type = GenTL::INFO_DATATYPE_UNKNOWN;
    std::vector<uint8_t> bytes;
};

InfoValue TextInfo(const std::string& text); // with its terminating NUL
InfoValue Int32Info(int32_t v);
InfoValue UInt32Info(uint32_t v);
InfoValue UInt64Info(uint64_t v);
InfoValue BoolInfo(bool v);
InfoValue PtrInfo(const void* v);
InfoValue BufferInfo(const uint8_t* data, size_t size);

// A display name of 10,000 bytes (terminator included), for the huge-string fault.
std::string HugeText();

// Applies the value faults: integers as strings or with the wrong size, strings
// without their terminator.
InfoValue WithFaults(InfoValue v, const Faults& faults);

// The two-step protocol: with a null buffer the size (and type) is reported; with a
// buffer at least that large the value is copied; a smaller one gives
// BUFFER_TOO_SMALL, or with the truncateStrings fault a filled buffer.
GenTL::GC_ERROR Deliver(const InfoValue& v, const Faults& faults, GenTL::INFO_DATATYPE* type,
                        void* buffer, size_t* size);

} // namespace ZemSim
