/*
 * Builds GenTL information values as a type tag plus raw bytes, garbles them according to the
 * value faults, and hands them out with the two-step size protocol. Scalars are stored in host
 * byte order, and strings carry their terminating NUL. Deliver applies only the truncation fault;
 * the others are applied by WithFaults.
 */
#include "InfoValue.h"

#include <cstring>

namespace ZemSim {

using namespace GenTL;

namespace {

template <typename T>
InfoValue scalar(INFO_DATATYPE type, T v) {
    InfoValue out;
    out.type = type;
    out.bytes.resize(sizeof v);
    std::memcpy(out.bytes.data(), &v, sizeof v);
    return out;
}

bool isInteger(INFO_DATATYPE t) {
    return t == INFO_DATATYPE_INT32 || t == INFO_DATATYPE_UINT32 || t == INFO_DATATYPE_INT64 ||
           t == INFO_DATATYPE_UINT64;
}

// The bytes must be sized for the tag: 4 for the two 32-bit types and 8 for every other type,
// which is why it is called only after isInteger.
int64_t integerValue(const InfoValue& v) {
    switch (v.type) {
    case INFO_DATATYPE_INT32: {
        int32_t x;
        std::memcpy(&x, v.bytes.data(), 4);
        return x;
    }
    case INFO_DATATYPE_UINT32: {
        uint32_t x;
        std::memcpy(&x, v.bytes.data(), 4);
        return x;
    }
    default: {
        int64_t x;
        std::memcpy(&x, v.bytes.data(), 8);
        return x;
    }
    }
}

} // namespace

InfoValue TextInfo(const std::string& text) {
    InfoValue v;
    v.type = INFO_DATATYPE_STRING;
    v.bytes.assign(text.begin(), text.end());
    v.bytes.push_back(0);
    return v;
}

InfoValue Int32Info(int32_t v) {
    return scalar(INFO_DATATYPE_INT32, v);
}
InfoValue UInt32Info(uint32_t v) {
    return scalar(INFO_DATATYPE_UINT32, v);
}
InfoValue UInt64Info(uint64_t v) {
    return scalar(INFO_DATATYPE_UINT64, v);
}
InfoValue BoolInfo(bool v) {
    return scalar(INFO_DATATYPE_BOOL8, uint8_t(v ? 1 : 0));
}
InfoValue PtrInfo(const void* v) {
    return scalar(INFO_DATATYPE_PTR, v);
}

InfoValue BufferInfo(const uint8_t* data, size_t size) {
    InfoValue v;
    v.type = INFO_DATATYPE_BUFFER;
    v.bytes.assign(data, data + size);
    return v;
}

std::string HugeText() {
    std::string s = "ZemSim huge display name ";
    // Each added letter is chosen by the current length. The prefix has 25 characters, so the
    // letters run "z", "a", "b" and so on. The 9,999 characters plus the NUL from TextInfo make
    // 10,000 bytes.
    while (s.size() < 9999)
        s += char('a' + s.size() % 26);
    return s;
}

InfoValue WithFaults(InfoValue v, const Faults& f) {
    if (isInteger(v.type)) {
        const int64_t x = integerValue(v);
        // intAsString takes precedence over intWrongSize. The decimal text keeps the sign of
        // signed values and the unsigned reading of UINT32.
        if (f.intAsString)
            return TextInfo(std::to_string(x));
        if (f.intWrongSize) {
            // The tag is kept while the width is swapped. A UINT32 value of 7 becomes 8 bytes
            // still tagged UINT32, and a 64-bit value becomes its low 32 bits under its 64-bit
            // tag.
            if (v.bytes.size() == 4)
                return InfoValue{v.type, scalar(INFO_DATATYPE_INT64, x).bytes};
            return InfoValue{v.type, scalar(INFO_DATATYPE_INT32, int32_t(x)).bytes};
        }
    }
    // Only the final byte, the terminator, is removed. An empty byte vector is left alone.
    if (v.type == INFO_DATATYPE_STRING && f.stringsWithoutNul && !v.bytes.empty())
        v.bytes.pop_back();
    return v;
}

GC_ERROR Deliver(const InfoValue& v, const Faults& f, INFO_DATATYPE* type, void* buffer,
                 size_t* size) {
    if (size == nullptr)
        return GC_ERR_INVALID_PARAMETER;
    // The type is reported before any buffer check, so even a size query or a too-small buffer
    // tells the caller the type.
    if (type != nullptr)
        *type = v.type;
    if (buffer == nullptr) {
        *size = v.bytes.size();
        return GC_ERR_SUCCESS;
    }
    if (*size < v.bytes.size()) {
        // With truncation, the caller's buffer is filled with the leading bytes and no terminator
        // is guaranteed. *size keeps the value passed in.
        if (!(f.truncateStrings && v.type == INFO_DATATYPE_STRING))
            return GC_ERR_BUFFER_TOO_SMALL;
        std::memcpy(buffer, v.bytes.data(), *size);
        return GC_ERR_SUCCESS;
    }
    if (!v.bytes.empty())
        std::memcpy(buffer, v.bytes.data(), v.bytes.size());
    *size = v.bytes.size();
    return GC_ERR_SUCCESS;
}

} // namespace ZemSim
