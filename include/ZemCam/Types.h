// Result codes and the public enumerations, with their printed names.
#pragma once

#include <cstdint>

#include "ZemCam/Export.h"

namespace ZemCam {

// Result of a library operation. OK (0) is success; every other value is a failure.
enum Result : std::int32_t {
    OK = 0,
    UnknownError = 1,
    InvalidObject = 2,
    InvalidArgs = 3,
    InvalidFile = 4,
    NotOpened = 5,
    StillOpened = 6,
    IOError = 7,
    NotImplemented = 8,
    AccessDenied = 9,
    Timeout = 10,
    AccessError = 11,
};

// Access status of a device as the transport layer reports it (GenTL's order).
enum class AccessStatus : std::int32_t {
    Unknown = 0,
    ReadWrite = 1,
    ReadOnly = 2,
    NoAccess = 3,
    Busy = 4,
    OpenReadWrite = 5,
    OpenReadonly = 6,
};

// Kind of a feature node.
enum class NodeType : std::int32_t {
    Unknown = 0,
    Integer = 1,
    Enumeration = 2,
    Float = 3,
    Boolean = 4,
    String = 5,
    Command = 6,
    EnumEntry = 7,
};

// Access mode of a feature node, numbered as GenApi numbers it.
enum AccessMode : std::int32_t {
    NI = 0, // not implemented
    NA = 1, // not available
    WO = 2, // write only
    RO = 3, // read only
    RW = 4, // read and write
};

// Severity of a log line and threshold of the log.
enum LogLevel : std::int32_t {
    None = 0,
    Critical = 1,
    Error = 2,
    Warning = 3,
    Info = 4,
    Debug = 5,
    All = 6,
};

// Optional columns of the log.
enum LogAttr : std::int32_t {
    Location = 0,
    Timestamp = 1,
};

// Selects one component of the library's version number.
enum VersionType : std::int32_t {
    Major = 0,
    Minor = 1,
    Revision = 2,
};

// Printed names. A value outside its table gives "unknown;". Never null; static storage.
ZEMCAM_API const char* ToString(Result value);
ZEMCAM_API const char* ToString(AccessStatus value);
ZEMCAM_API const char* ToString(NodeType value);
ZEMCAM_API const char* ToString(AccessMode value);
ZEMCAM_API const char* ToString(LogLevel value);
ZEMCAM_API const char* ToString(LogAttr value);

// The library's version (major, minor or revision); 0 for a value outside VersionType.
ZEMCAM_API int GetVersion(VersionType type);

} // namespace ZemCam
