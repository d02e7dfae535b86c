// Enumerations and small types of the GenApi interfaces, numbered as GenApi numbers them.
#pragma once

#include "GenApi/GenApiExport.h"

#include <GCBase/GCString.h>

#include <cstdint>
#include <vector>

namespace GenApi_3_2 {

using GenICam_3_2::gcstring;

// IsImplemented treats every mode other than NI as implemented, so NA and the two underscore
// values count. IsAvailable, IsReadable and IsWritable accept only WO, RO and RW.
enum EAccessMode {
    NI = 0,
    NA = 1,
    WO = 2,
    RO = 3,
    RW = 4,
    _UndefinedAccesMode = 5,
    _CycleDetectAccesMode = 6
};

enum EVisibility { Beginner = 0, Expert = 1, Guru = 2, Invisible = 3, _UndefinedVisibility = 99 };

enum ECachingMode { NoCache = 0, WriteThrough = 1, WriteAround = 2, _UndefinedCachingMode = 3 };

enum EInterfaceType {
    intfIValue = 0,
    intfIBase = 1,
    intfIInteger = 2,
    intfIBoolean = 3,
    intfICommand = 4,
    intfIFloat = 5,
    intfIString = 6,
    intfIRegister = 7,
    intfICategory = 8,
    intfIEnumeration = 9,
    intfIEnumEntry = 10,
    intfIPort = 11
};

enum ERepresentation {
    Linear = 0,
    Logarithmic = 1,
    Boolean = 2,
    PureNumber = 3,
    HexNumber = 4,
    IPV4Address = 5,
    MACAddress = 6,
    _UndefinedRepresentation = 7
};

enum ENameSpace { Custom = 0, Standard = 1, _UndefinedNameSpace = 2 };

enum ESlope { Increasing = 0, Decreasing = 1, Varying = 2, Automatic = 3, _UndefinedESlope = 4 };

enum EDisplayNotation { fnAutomatic = 0, fnFixed = 1, fnScientific = 2 };

enum ECacheUsage_t {
    CacheUsage_Automatic = 0,
    CacheUsage_ForceWrite = 1,
    CacheUsage_ForceRead = 2,
    CacheUsage_Ignore = 3
};

// CNodeMapFactory accepts only these two values; any other content type raises
// InvalidArgumentException there.
enum EContentType_t { ContentType_Xml = 0, ContentType_ZippedXml = 1 };

class INode;
class IValue;
using NodeList_t = std::vector<INode*>;
using StringList_t = std::vector<gcstring>;

// Access-mode helpers.
inline bool IsReadable(EAccessMode m) {
    // Only RO and RW are readable, so NA, NI, WO and the two underscore modes all give false.
    return m == RO || m == RW;
}
inline bool IsWritable(EAccessMode m) {
    return m == WO || m == RW;
}
inline bool IsAvailable(EAccessMode m) {
    // NA and NI give false here, and so do _UndefinedAccesMode and _CycleDetectAccesMode, even
    // though IsImplemented calls those two implemented.
    return m == WO || m == RO || m == RW;
}
inline bool IsImplemented(EAccessMode m) {
    // A mode that is not available can still be implemented: NA, for example, gives true here and
    // false from IsAvailable.
    return m != NI;
}

// The intersection of two access modes: NI dominates NA; RO with WO leaves nothing.
GENAPI_API EAccessMode Combine(EAccessMode a, EAccessMode b);

} // namespace GenApi_3_2

namespace GenApi = GenApi_3_2;
