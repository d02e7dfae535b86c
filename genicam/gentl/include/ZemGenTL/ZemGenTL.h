// Declarations of the GenTL transport-layer C interface (version 1.6): handle and
// value types, error codes, info commands, enumerations, packed structures, the 64
// entry points and a function-pointer type for each.
//
// A consumer loads a producer (.cti) with dlopen and binds the entry points by name
// through the P... pointer types; a producer defines the functions themselves. The
// names and numbers are those of the published interface, so any producer or
// consumer built against another declaration of it interoperates with ours.
//
// Enumerations cross the interface as plain int32_t (custom values start at 1000),
// so each list below is an unnamed-type enumeration plus an int32_t typedef.
#pragma once

#include <cstddef>
#include <cstdint>

// Entry points are exported with default visibility so that a producer built with
// -fvisibility=hidden still exports them; on a consumer the attribute is inert.
#if defined(__GNUC__)
#define ZEM_GENTL_API __attribute__((visibility("default")))
#else
#define ZEM_GENTL_API
#endif

namespace GenTL {

// ---------------------------------------------------------------------------------------
// Basic types

typedef int32_t GC_ERROR;
// Type of the pbChanged out-flags of TLUpdateInterfaceList and IFUpdateDeviceList;
// INFO_DATATYPE_BOOL8 tags info values of this type.
typedef bool bool8_t;

// All eight handle types are the same void* type. The compiler therefore accepts any handle where
// another is expected, and only the producer can tell a DS_HANDLE from a DEV_HANDLE.
typedef void* TL_HANDLE;
typedef void* IF_HANDLE;
typedef void* DEV_HANDLE;
typedef void* DS_HANDLE;
typedef void* BUFFER_HANDLE;
typedef void* PORT_HANDLE;
typedef void* EVENTSRC_HANDLE;
typedef void* EVENT_HANDLE;

// The invalid handle value of every handle type.
#define GENTL_INVALID_HANDLE nullptr

// "No limit" for 64-bit timeouts and counts.
#define GENTL_INFINITE 0xFFFFFFFFFFFFFFFFULL

// Version of the interface these declarations follow: (major << 24) + (minor << 16) + sub.
#define ZEM_GENTL_VERSION_MAJOR 1
#define ZEM_GENTL_VERSION_MINOR 6
// (1 << 24) + (6 << 16) + 0 = 0x01000000 + 0x00060000 = 0x01060000. Nothing computes it from the
// two macros above, so all three must change together.
#define ZEM_GENTL_VERSION_CODE 0x01060000

// ---------------------------------------------------------------------------------------
// Error codes (GC_ERROR)

enum : int32_t {
    // Success is exactly zero and every listed failure is negative, custom codes included, so
    // testing result != GC_ERR_SUCCESS catches all of them.
    GC_ERR_SUCCESS = 0,
    // The standard codes run without a gap from -1001 down to -1023. ErrorCodeName indexes its
    // table by that distance, so a code added inside the run must also go into the table at the
    // matching place.
    GC_ERR_ERROR = -1001,
    GC_ERR_NOT_INITIALIZED = -1002,
    GC_ERR_NOT_IMPLEMENTED = -1003,
    GC_ERR_RESOURCE_IN_USE = -1004,
    GC_ERR_ACCESS_DENIED = -1005,
    GC_ERR_INVALID_HANDLE = -1006,
    GC_ERR_INVALID_ID = -1007,
    GC_ERR_NO_DATA = -1008,
    GC_ERR_INVALID_PARAMETER = -1009,
    GC_ERR_IO = -1010,
    GC_ERR_TIMEOUT = -1011,
    GC_ERR_ABORT = -1012,
    GC_ERR_INVALID_BUFFER = -1013,
    GC_ERR_NOT_AVAILABLE = -1014,
    GC_ERR_INVALID_ADDRESS = -1015,
    GC_ERR_BUFFER_TOO_SMALL = -1016,
    GC_ERR_INVALID_INDEX = -1017,
    GC_ERR_PARSING_CHUNK_DATA = -1018,
    GC_ERR_INVALID_VALUE = -1019,
    GC_ERR_RESOURCE_EXHAUSTED = -1020,
    GC_ERR_OUT_OF_MEMORY = -1021,
    GC_ERR_BUSY = -1022,
    GC_ERR_AMBIGUOUS = -1023,
    // A producer's own codes are this value or lower (-10001, -10002, ...). ErrorCodeName returns
    // null for them, so callers must show the number instead.
    GC_ERR_CUSTOM_ID = -10000, // producer-specific codes start here and go down
};

// The name of a standard error code without its "GC_ERR_" prefix ("SUCCESS", "IO", ...),
// or null for a code outside the standard's list.
inline const char* ErrorCodeName(GC_ERROR code) {
    // One name per code, from GC_ERR_ERROR at index 0 down to GC_ERR_AMBIGUOUS at index 22;
    // SUCCESS is handled apart because 0 lies outside the run.
    static const char* const names[] = {
        "ERROR",
        "NOT_INITIALIZED",
        "NOT_IMPLEMENTED",
        "RESOURCE_IN_USE",
        "ACCESS_DENIED",
        "INVALID_HANDLE",
        "INVALID_ID",
        "NO_DATA",
        "INVALID_PARAMETER",
        "IO",
        "TIMEOUT",
        "ABORT",
        "INVALID_BUFFER",
        "NOT_AVAILABLE",
        "INVALID_ADDRESS",
        "BUFFER_TOO_SMALL",
        "INVALID_INDEX",
        "PARSING_CHUNK_DATA",
        "INVALID_VALUE",
        "RESOURCE_EXHAUSTED",
        "OUT_OF_MEMORY",
        "BUSY",
        "AMBIGUOUS",
    };
    if (code == GC_ERR_SUCCESS) {
        return "SUCCESS";
    }
    // The codes are negative, so the range reads "at most -1001 and at least -1023".
    if (code <= GC_ERR_ERROR && code >= GC_ERR_AMBIGUOUS) {
        // The index is the distance below -1001. For GC_ERR_TIMEOUT (-1011) it is -1001 - (-1011)
        // = 10, the eleventh entry, "TIMEOUT".
        return names[GC_ERR_ERROR - code];
    }
    // Custom codes, values just past the run such as -1024, and every positive value end here.
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Data types of info values (INFO_DATATYPE)

enum : int32_t {
    // Every info call reports one of these through piType, telling the caller how to read the
    // bytes placed in pBuffer.
    INFO_DATATYPE_UNKNOWN = 0,
    INFO_DATATYPE_STRING = 1,
    INFO_DATATYPE_STRINGLIST = 2,
    INFO_DATATYPE_INT16 = 3,
    INFO_DATATYPE_UINT16 = 4,
    INFO_DATATYPE_INT32 = 5,
    INFO_DATATYPE_UINT32 = 6,
    INFO_DATATYPE_INT64 = 7,
    INFO_DATATYPE_UINT64 = 8,
    INFO_DATATYPE_FLOAT64 = 9,
    // PTR, SIZET and PTRDIFF values have the width of the process's pointers, so the size reported
    // for them differs between 32-bit and 64-bit builds.
    INFO_DATATYPE_PTR = 10,
    INFO_DATATYPE_BOOL8 = 11,
    INFO_DATATYPE_SIZET = 12,
    // BUFFER values are raw bytes whose length is the size reported through piSize.
    INFO_DATATYPE_BUFFER = 13,
    INFO_DATATYPE_PTRDIFF = 14,
    INFO_DATATYPE_CUSTOM_ID = 1000,
};
typedef int32_t INFO_DATATYPE;

// ---------------------------------------------------------------------------------------
// System module information (TLGetInfo, GCGetInfo)

enum : int32_t {
    // Commands of the system module. TLGetInfo answers them for an opened TL_HANDLE; GCGetInfo
    // answers them without any handle.
    TL_INFO_ID = 0,
    TL_INFO_VENDOR = 1,
    TL_INFO_MODEL = 2,
    TL_INFO_VERSION = 3,
    TL_INFO_TLTYPE = 4,
    TL_INFO_NAME = 5,
    TL_INFO_PATHNAME = 6,
    TL_INFO_DISPLAYNAME = 7,
    // Says how every string the producer returns is encoded; its values are the TL_CHAR_ENCODING
    // list below.
    TL_INFO_CHAR_ENCODING = 8,
    // These report the interface version the producer implements, to set against
    // ZEM_GENTL_VERSION_MAJOR and ZEM_GENTL_VERSION_MINOR here.
    TL_INFO_GENTL_VER_MAJOR = 9,
    TL_INFO_GENTL_VER_MINOR = 10,
    TL_INFO_CUSTOM_ID = 1000,
};
typedef int32_t TL_INFO_CMD;

// Values of TL_INFO_CHAR_ENCODING.
enum : int32_t {
    // A consumer that assumes ASCII must still decode UTF8 text when the producer reports 1.
    TL_CHAR_ENCODING_ASCII = 0,
    TL_CHAR_ENCODING_UTF8 = 1,
};
typedef int32_t TL_CHAR_ENCODING;

// Transport-layer type strings (values of the *_TLTYPE info commands).
#define TLTypeMixedName "Mixed"
// These are text, not numbers: the *_TLTYPE commands return one of these strings, so compare the
// contents (strcmp), not the pointers.
#define TLTypeCustomName "Custom"
#define TLTypeGEVName "GEV"
#define TLTypeCLName "CL"
#define TLTypeIIDCName "IIDC"
#define TLTypeUVCName "UVC"
#define TLTypeCXPName "CXP"
#define TLTypeCLHSName "CLHS"
#define TLTypeU3VName "U3V"
#define TLTypeETHERNETName "Ethernet"
#define TLTypePCIName "PCI"

// ---------------------------------------------------------------------------------------
// Interface module information (TLGetInterfaceInfo, IFGetInfo)

enum : int32_t {
    // Answered by TLGetInterfaceInfo, which takes an interface ID string, and by IFGetInfo, which
    // takes an opened IF_HANDLE.
    INTERFACE_INFO_ID = 0,
    INTERFACE_INFO_DISPLAYNAME = 1,
    INTERFACE_INFO_TLTYPE = 2,
    INTERFACE_INFO_CUSTOM_ID = 1000,
};
typedef int32_t INTERFACE_INFO_CMD;

// ---------------------------------------------------------------------------------------
// Device module information (IFGetDeviceInfo, DevGetInfo)

enum : int32_t {
    // Answered by IFGetDeviceInfo for a device ID string and by DevGetInfo for an opened
    // DEV_HANDLE.
    DEVICE_INFO_ID = 0,
    DEVICE_INFO_VENDOR = 1,
    DEVICE_INFO_MODEL = 2,
    DEVICE_INFO_TLTYPE = 3,
    DEVICE_INFO_DISPLAYNAME = 4,
    // The value of this command comes from the DEVICE_ACCESS_STATUS list below, not from
    // DEVICE_ACCESS_FLAGS.
    DEVICE_INFO_ACCESS_STATUS = 5,
    DEVICE_INFO_USER_DEFINED_NAME = 6,
    DEVICE_INFO_SERIAL_NUMBER = 7,
    DEVICE_INFO_VERSION = 8,
    // Ticks per second of the device clock. BUFFER_INFO_TIMESTAMP counts in these ticks:
    // 250,000,000 ticks at a frequency of 125,000,000 is 2 seconds.
    DEVICE_INFO_TIMESTAMP_FREQUENCY = 9,
    DEVICE_INFO_CUSTOM_ID = 1000,
};
typedef int32_t DEVICE_INFO_CMD;

// Access requested when opening a device (IFOpenDevice).
enum : int32_t {
    // These flags and the access statuses below reuse the same small numbers for different
    // meanings. READONLY is 2 in both lists, but 3 is CONTROL here and NOACCESS there, so one must
    // never be passed for the other.
    DEVICE_ACCESS_UNKNOWN = 0,
    DEVICE_ACCESS_NONE = 1,
    DEVICE_ACCESS_READONLY = 2,
    DEVICE_ACCESS_CONTROL = 3,
    DEVICE_ACCESS_EXCLUSIVE = 4,
    DEVICE_ACCESS_CUSTOM_ID = 1000,
};
typedef int32_t DEVICE_ACCESS_FLAGS;

// Access status of a device (DEVICE_INFO_ACCESS_STATUS).
enum : int32_t {
    DEVICE_ACCESS_STATUS_UNKNOWN = 0,
    DEVICE_ACCESS_STATUS_READWRITE = 1,
    DEVICE_ACCESS_STATUS_READONLY = 2,
    DEVICE_ACCESS_STATUS_NOACCESS = 3,
    DEVICE_ACCESS_STATUS_BUSY = 4,
    DEVICE_ACCESS_STATUS_OPEN_READWRITE = 5,
    DEVICE_ACCESS_STATUS_OPEN_READONLY = 6,
    DEVICE_ACCESS_STATUS_CUSTOM_ID = 1000,
};
typedef int32_t DEVICE_ACCESS_STATUS;

// ---------------------------------------------------------------------------------------
// Port information (GCGetPortInfo)

enum : int32_t {
    // Answered by GCGetPortInfo for any PORT_HANDLE, including the one DevGetPort returns for the
    // remote device.
    PORT_INFO_ID = 0,
    PORT_INFO_VENDOR = 1,
    PORT_INFO_MODEL = 2,
    PORT_INFO_TLTYPE = 3,
    PORT_INFO_MODULE = 4,
    PORT_INFO_LITTLE_ENDIAN = 5,
    PORT_INFO_BIG_ENDIAN = 6,
    // READ, WRITE, NA and NI are four separate commands, each asking one question of the port, not
    // four values of one answer.
    PORT_INFO_ACCESS_READ = 7,
    PORT_INFO_ACCESS_WRITE = 8,
    PORT_INFO_ACCESS_NA = 9,
    PORT_INFO_ACCESS_NI = 10,
    PORT_INFO_VERSION = 11,
    PORT_INFO_PORTNAME = 12,
    PORT_INFO_CUSTOM_ID = 1000,
};
typedef int32_t PORT_INFO_CMD;

// ---------------------------------------------------------------------------------------
// Description-file URL information (GCGetPortURLInfo)

enum : int32_t {
    // URL commands take an index from 0 to GCGetNumPortURLs - 1, one per description file the port
    // offers.
    URL_INFO_URL = 0,
    URL_INFO_SCHEMA_VER_MAJOR = 1,
    URL_INFO_SCHEMA_VER_MINOR = 2,
    URL_INFO_FILE_VER_MAJOR = 3,
    URL_INFO_FILE_VER_MINOR = 4,
    URL_INFO_FILE_VER_SUBMINOR = 5,
    // The SHA-1 digest of the file (20 bytes), which the file that was read can be compared
    // against.
    URL_INFO_FILE_SHA1_HASH = 6,
    // For URL_SCHEME_LOCAL, the register address and the size locate the file in the port's own
    // address space, to be read with GCReadPort.
    URL_INFO_FILE_REGISTER_ADDRESS = 7,
    URL_INFO_FILE_SIZE = 8,
    URL_INFO_SCHEME = 9,
    URL_INFO_FILENAME = 10,
    URL_INFO_CUSTOM_ID = 1000,
};
typedef int32_t URL_INFO_CMD;

// Values of URL_INFO_SCHEME.
enum : int32_t {
    // LOCAL is a file held by the port itself; HTTP and FILE name a file outside it.
    URL_SCHEME_LOCAL = 0,
    URL_SCHEME_HTTP = 1,
    URL_SCHEME_FILE = 2,
    URL_SCHEME_CUSTOM_ID = 1000,
};
typedef int32_t URL_SCHEME_ID;

// ---------------------------------------------------------------------------------------
// Data stream information (DSGetInfo)

enum : int32_t {
    // Answered by DSGetInfo for an opened DS_HANDLE; the NUM_ commands count the stream's buffers
    // in each of their states.
    STREAM_INFO_ID = 0,
    STREAM_INFO_NUM_DELIVERED = 1,
    STREAM_INFO_NUM_UNDERRUN = 2,
    STREAM_INFO_NUM_ANNOUNCED = 3,
    STREAM_INFO_NUM_QUEUED = 4,
    STREAM_INFO_NUM_AWAIT_DELIVERY = 5,
    STREAM_INFO_NUM_STARTED = 6,
    // When STREAM_INFO_DEFINES_PAYLOADSIZE is true, this is the size to give each announced
    // buffer; otherwise the size comes from the device's description.
    STREAM_INFO_PAYLOAD_SIZE = 7,
    STREAM_INFO_IS_GRABBING = 8,
    STREAM_INFO_DEFINES_PAYLOADSIZE = 9,
    STREAM_INFO_TLTYPE = 10,
    STREAM_INFO_NUM_CHUNKS_MAX = 11,
    // The fewest buffers that must be announced before acquisition can start; BUF_ALIGNMENT is the
    // address alignment each announced buffer needs.
    STREAM_INFO_BUF_ANNOUNCE_MIN = 12,
    STREAM_INFO_BUF_ALIGNMENT = 13,
    // Describes the flows that DSGetNumFlows counts and DSGetFlowInfo queries one by one.
    STREAM_INFO_FLOW_TABLE = 14,
    STREAM_INFO_GENDC_PREFETCH_DESCRIPTOR = 15,
    STREAM_INFO_CUSTOM_ID = 1000,
};
typedef int32_t STREAM_INFO_CMD;

// ---------------------------------------------------------------------------------------
// Buffer information (DSGetBufferInfo)

enum : int32_t {
    // Answered for one buffer by DSGetBufferInfo, or for many commands in one call by
    // DSGetBufferInfoStacked, one DS_BUFFER_INFO_STACKED each.
    BUFFER_INFO_BASE = 0,
    BUFFER_INFO_SIZE = 1,
    BUFFER_INFO_USER_PTR = 2,
    BUFFER_INFO_TIMESTAMP = 3,
    BUFFER_INFO_NEW_DATA = 4,
    BUFFER_INFO_IS_QUEUED = 5,
    BUFFER_INFO_IS_ACQUIRING = 6,
    // Set when the last acquisition into this buffer did not finish, so its contents may be
    // partial.
    BUFFER_INFO_IS_INCOMPLETE = 7,
    BUFFER_INFO_TLTYPE = 8,
    // SIZE is the announced capacity and SIZE_FILLED the bytes actually written. DATA_SIZE is the
    // payload's own size, and DATA_LARGER_THAN_BUFFER says the payload did not fit.
    BUFFER_INFO_SIZE_FILLED = 9,
    BUFFER_INFO_WIDTH = 10,
    BUFFER_INFO_HEIGHT = 11,
    BUFFER_INFO_XOFFSET = 12,
    BUFFER_INFO_YOFFSET = 13,
    BUFFER_INFO_XPADDING = 14,
    BUFFER_INFO_YPADDING = 15,
    BUFFER_INFO_FRAMEID = 16,
    BUFFER_INFO_IMAGEPRESENT = 17,
    BUFFER_INFO_IMAGEOFFSET = 18,
    BUFFER_INFO_PAYLOADTYPE = 19,
    BUFFER_INFO_PIXELFORMAT = 20,
    BUFFER_INFO_PIXELFORMAT_NAMESPACE = 21,
    BUFFER_INFO_DELIVERED_IMAGEHEIGHT = 22,
    BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE = 23,
    BUFFER_INFO_CHUNKLAYOUTID = 24,
    BUFFER_INFO_FILENAME = 25,
    BUFFER_INFO_PIXEL_ENDIANNESS = 26,
    BUFFER_INFO_DATA_SIZE = 27,
    // The same moment as BUFFER_INFO_TIMESTAMP, converted to nanoseconds, so no tick frequency is
    // needed to read it.
    BUFFER_INFO_TIMESTAMP_NS = 28,
    BUFFER_INFO_DATA_LARGER_THAN_BUFFER = 29,
    BUFFER_INFO_CONTAINS_CHUNKDATA = 30,
    // True for a buffer announced with DSAnnounceCompositeBuffer; its memory blocks are then
    // counted by DSGetNumBufferSegments.
    BUFFER_INFO_IS_COMPOSITE = 31,
    BUFFER_INFO_CUSTOM_ID = 1000,
};
typedef int32_t BUFFER_INFO_CMD;

// Buffer part information (DSGetBufferPartInfo)
enum : int32_t {
    // Part commands take an index from 0 to DSGetNumBufferParts - 1, one per part of a multi-part
    // buffer.
    BUFFER_PART_INFO_BASE = 0,
    BUFFER_PART_INFO_DATA_SIZE = 1,
    BUFFER_PART_INFO_DATA_TYPE = 2,
    BUFFER_PART_INFO_DATA_FORMAT = 3,
    BUFFER_PART_INFO_DATA_FORMAT_NAMESPACE = 4,
    BUFFER_PART_INFO_WIDTH = 5,
    BUFFER_PART_INFO_HEIGHT = 6,
    BUFFER_PART_INFO_XOFFSET = 7,
    BUFFER_PART_INFO_YOFFSET = 8,
    BUFFER_PART_INFO_XPADDING = 9,
    BUFFER_PART_INFO_SOURCE_ID = 10,
    BUFFER_PART_INFO_DELIVERED_IMAGEHEIGHT = 11,
    BUFFER_PART_INFO_REGION_ID = 12,
    BUFFER_PART_INFO_DATA_PURPOSE_ID = 13,
    BUFFER_PART_INFO_CUSTOM_ID = 1000,
};
typedef int32_t BUFFER_PART_INFO_CMD;

// Payload types (BUFFER_INFO_PAYLOADTYPE)
enum : int32_t {
    // The payload type decides which questions make sense. Image geometry applies to IMAGE, parts
    // to MULTI_PART, and segments to composite buffers.
    PAYLOAD_TYPE_UNKNOWN = 0,
    PAYLOAD_TYPE_IMAGE = 1,
    PAYLOAD_TYPE_RAW_DATA = 2,
    PAYLOAD_TYPE_FILE = 3,
    PAYLOAD_TYPE_CHUNK_DATA = 4,
    PAYLOAD_TYPE_JPEG = 5,
    PAYLOAD_TYPE_JPEG2000 = 6,
    PAYLOAD_TYPE_H264 = 7,
    PAYLOAD_TYPE_CHUNK_ONLY = 8,
    PAYLOAD_TYPE_DEVICE_SPECIFIC = 9,
    PAYLOAD_TYPE_MULTI_PART = 10,
    PAYLOAD_TYPE_GENDC = 11,
    PAYLOAD_TYPE_CUSTOM_ID = 1000,
};
typedef int32_t PAYLOADTYPE_INFO_IDS;

// Pixel-format namespaces (BUFFER_INFO_PIXELFORMAT_NAMESPACE)
enum : int32_t {
    // A BUFFER_INFO_PIXELFORMAT number is read in this namespace; the same number can name
    // different formats in GEV, IIDC and PFNC.
    PIXELFORMAT_NAMESPACE_UNKNOWN = 0,
    PIXELFORMAT_NAMESPACE_GEV = 1,
    PIXELFORMAT_NAMESPACE_IIDC = 2,
    PIXELFORMAT_NAMESPACE_PFNC_16BIT = 3,
    PIXELFORMAT_NAMESPACE_PFNC_32BIT = 4,
    PIXELFORMAT_NAMESPACE_CUSTOM_ID = 1000,
};
typedef int32_t PIXELFORMAT_NAMESPACE_IDS;

// Pixel endianness (BUFFER_INFO_PIXEL_ENDIANNESS)
enum : int32_t {
    // Byte order of multi-byte pixel values in the buffer, separate from the byte order of the
    // device's registers.
    PIXELENDIANNESS_UNKNOWN = 0,
    PIXELENDIANNESS_LITTLE = 1,
    PIXELENDIANNESS_BIG = 2,
};
typedef int32_t PIXELENDIANNESS_IDS;

// Part data types (BUFFER_PART_INFO_DATA_TYPE)
enum : int32_t {
    // The _PLANE_ types mark one plane of an image split across two, three or four parts.
    PART_DATATYPE_UNKNOWN = 0,
    PART_DATATYPE_2D_IMAGE = 1,
    PART_DATATYPE_2D_PLANE_BIPLANAR = 2,
    PART_DATATYPE_2D_PLANE_TRIPLANAR = 3,
    PART_DATATYPE_2D_PLANE_QUADPLANAR = 4,
    PART_DATATYPE_3D_IMAGE = 5,
    PART_DATATYPE_3D_PLANE_BIPLANAR = 6,
    PART_DATATYPE_3D_PLANE_TRIPLANAR = 7,
    PART_DATATYPE_3D_PLANE_QUADPLANAR = 8,
    PART_DATATYPE_CONFIDENCE_MAP = 9,
    PART_DATATYPE_JPEG = 10,
    PART_DATATYPE_JPEG2000 = 11,
    PART_DATATYPE_CUSTOM_ID = 1000,
};
typedef int32_t PARTDATATYPE_IDS;

// Flow (DSGetFlowInfo) and segment (DSGetBufferSegmentInfo) information
enum : int32_t {
    // Flow commands take an index from 0 to DSGetNumFlows - 1.
    FLOW_INFO_SIZE = 0,
    FLOW_INFO_CUSTOM_ID = 1000,
};
typedef int32_t FLOW_INFO_CMD;

enum : int32_t {
    // Segment commands take an index from 0 to DSGetNumBufferSegments - 1 within one buffer.
    SEGMENT_INFO_BASE = 0,
    SEGMENT_INFO_SIZE = 1,
    SEGMENT_INFO_IS_INCOMPLETE = 2,
    SEGMENT_INFO_SIZE_FILLED = 3,
    SEGMENT_INFO_DATA_SIZE = 4,
    SEGMENT_INFO_CUSTOM_ID = 1000,
};
typedef int32_t SEGMENT_INFO_CMD;

// ---------------------------------------------------------------------------------------
// Acquisition control

enum : int32_t {
    // Only DEFAULT is standard; how many buffers to acquire is the separate iNumToAcquire argument
    // of DSStartAcquisition.
    ACQ_START_FLAGS_DEFAULT = 0,
    ACQ_START_FLAGS_CUSTOM_ID = 1000,
};
typedef int32_t ACQ_START_FLAGS;

enum : int32_t {
    ACQ_STOP_FLAGS_DEFAULT = 0,
    // KILL stops without waiting for the buffer being filled, which is then left incomplete or
    // unfilled; DEFAULT lets it finish.
    ACQ_STOP_FLAGS_KILL = 1,
    ACQ_STOP_FLAGS_CUSTOM_ID = 1000,
};
typedef int32_t ACQ_STOP_FLAGS;

// Queue operations (DSFlushQueue)
enum : int32_t {
    // Each value moves buffers among the input pool, the output queue and the announced buffers
    // that are in neither. The DISCARD values drop buffers from delivery without revoking them.
    ACQ_QUEUE_INPUT_TO_OUTPUT = 0,
    ACQ_QUEUE_OUTPUT_DISCARD = 1,
    ACQ_QUEUE_ALL_TO_INPUT = 2,
    ACQ_QUEUE_UNQUEUED_TO_INPUT = 3,
    ACQ_QUEUE_ALL_DISCARD = 4,
    ACQ_QUEUE_CUSTOM_ID = 1000,
};
typedef int32_t ACQ_QUEUE_TYPE;

// ---------------------------------------------------------------------------------------
// Events

enum : int32_t {
    // Passed to GCRegisterEvent with a module handle as the event source; each type yields its own
    // EVENT_HANDLE.
    EVENT_ERROR = 0,
    EVENT_NEW_BUFFER = 1,
    EVENT_FEATURE_INVALIDATE = 2,
    EVENT_FEATURE_CHANGE = 3,
    EVENT_REMOTE_DEVICE = 4,
    EVENT_MODULE = 5,
    EVENT_CUSTOM_ID = 1000,
};
typedef int32_t EVENT_TYPE;

// Event object information (EventGetInfo)
enum : int32_t {
    // Answered by EventGetInfo. EVENT_SIZE_MAX gives the largest data one event can carry, so a
    // buffer of that size is always large enough for EventGetData.
    EVENT_EVENT_TYPE = 0,
    EVENT_NUM_IN_QUEUE = 1,
    EVENT_NUM_FIRED = 2,
    EVENT_SIZE_MAX = 3,
    EVENT_INFO_DATA_SIZE_MAX = 4,
    EVENT_INFO_CUSTOM_ID = 1000,
};
typedef int32_t EVENT_INFO_CMD;

// Event data information (EventGetDataInfo)
enum : int32_t {
    // EventGetDataInfo answers these about a block already fetched by EventGetData, passed back as
    // pInBuffer and iInSize.
    EVENT_DATA_ID = 0,
    EVENT_DATA_VALUE = 1,
    EVENT_DATA_NUMID = 2,
    EVENT_DATA_CUSTOM_ID = 1000,
};
typedef int32_t EVENT_DATA_INFO_CMD;

// ---------------------------------------------------------------------------------------
// Structures. The interface declares every structure with 1-byte packing; for most of
// them that changes nothing, but S_DS_BUFFER_INFO_STACKED is 28 bytes, not 32.

#pragma pack(push, 1)

// One transfer of GCReadPortStacked / GCWritePortStacked.
typedef struct S_PORT_REGISTER_STACK_ENTRY {
    // Offsets 0, 8 and 16 on a 64-bit target, so packing leaves this layout unchanged.
    uint64_t Address;
    void* pBuffer;
    size_t Size;
} PORT_REGISTER_STACK_ENTRY;

// One chunk found by DSGetBufferChunkData.
typedef struct S_SINGLE_CHUNK_DATA {
    // ChunkOffset is signed, ptrdiff_t, and counts from the start of the buffer; ChunkLength bytes
    // follow it.
    uint64_t ChunkID;
    ptrdiff_t ChunkOffset;
    size_t ChunkLength;
} SINGLE_CHUNK_DATA;

// One request of DSGetBufferInfoStacked.
typedef struct S_DS_BUFFER_INFO_STACKED {
    // Packed offsets are iInfoCmd 0, iType 4, pBuffer 8, iSize 16 and iResult 24. In an array,
    // element 1 starts at byte 28, so its pBuffer lies at byte 36, which is not 8-byte aligned.
    BUFFER_INFO_CMD iInfoCmd;
    INFO_DATATYPE iType;
    void* pBuffer;
    size_t iSize;
    GC_ERROR iResult;
} DS_BUFFER_INFO_STACKED;

// One request of DSGetBufferPartInfoStacked.
typedef struct S_DS_BUFFER_PART_INFO_STACKED {
    // Offsets 0, 4, 8, 12, 16 and 24, so with or without packing this struct is 32 bytes.
    uint32_t iPartIndex;
    BUFFER_PART_INFO_CMD iInfoCmd;
    GC_ERROR iResult;
    INFO_DATATYPE iType;
    void* pBuffer;
    size_t iSize;
} DS_BUFFER_PART_INFO_STACKED;

// Data of a NEW_BUFFER event.
typedef struct S_EVENT_NEW_BUFFER {
    // pUserPointer is the pPrivate value given when the buffer was announced; it lets a consumer
    // find its own record for the buffer.
    BUFFER_HANDLE BufferHandle;
    void* pUserPointer;
} EVENT_NEW_BUFFER_DATA;

#pragma pack(pop)

// Every assertion assumes 8-byte pointers and size_t, so these declarations build only for 64-bit
// targets.
static_assert(sizeof(S_PORT_REGISTER_STACK_ENTRY) == 24, "packed layout");
static_assert(sizeof(S_SINGLE_CHUNK_DATA) == 24, "packed layout");
static_assert(sizeof(S_DS_BUFFER_INFO_STACKED) == 28, "packed layout");
static_assert(sizeof(S_DS_BUFFER_PART_INFO_STACKED) == 32, "packed layout");
static_assert(sizeof(S_EVENT_NEW_BUFFER) == 16, "packed layout");

// ---------------------------------------------------------------------------------------
// Entry points, in the standard declaration order (0 to 63).

extern "C" {

// C linkage exports each function under its bare name, without the namespace, so dlsym finds it by
// name. On size arguments, piSize carries the buffer size in and the number of bytes written out;
// a null pBuffer asks only for the size.
ZEM_GENTL_API GC_ERROR GCGetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                 size_t* piSize);
// Reports the code and text of the last error on the calling thread; the text follows the same
// piSize rule as the info calls.
ZEM_GENTL_API GC_ERROR GCGetLastError(GC_ERROR* piErrorCode, char* sErrorText, size_t* piSize);
// GCInitLib must come before the other calls, and GCCloseLib after the last one.
ZEM_GENTL_API GC_ERROR GCInitLib(void);
ZEM_GENTL_API GC_ERROR GCCloseLib(void);
// *piSize is the number of bytes to transfer on entry and the number transferred on return;
// iAddress is in the port's own register space.
ZEM_GENTL_API GC_ERROR GCReadPort(PORT_HANDLE hPort, uint64_t iAddress, void* pBuffer,
                                  size_t* piSize);
ZEM_GENTL_API GC_ERROR GCWritePort(PORT_HANDLE hPort, uint64_t iAddress, const void* pBuffer,
                                   size_t* piSize);
// Returns the first description-file URL as a string. GCGetNumPortURLs and GCGetPortURLInfo reach
// all of them.
ZEM_GENTL_API GC_ERROR GCGetPortURL(PORT_HANDLE hPort, char* sURL, size_t* piSize);
ZEM_GENTL_API GC_ERROR GCGetPortInfo(PORT_HANDLE hPort, PORT_INFO_CMD iInfoCmd,
                                     INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
// The returned EVENT_HANDLE stays valid until GCUnregisterEvent with the same source and type.
ZEM_GENTL_API GC_ERROR GCRegisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID,
                                       EVENT_HANDLE* phEvent);
ZEM_GENTL_API GC_ERROR GCUnregisterEvent(EVENTSRC_HANDLE hEventSrc, EVENT_TYPE iEventID);
// iTimeout is in milliseconds, and GENTL_INFINITE waits without limit. On return *piSize holds the
// bytes of event data written.
ZEM_GENTL_API GC_ERROR EventGetData(EVENT_HANDLE hEvent, void* pBuffer, size_t* piSize,
                                    uint64_t iTimeout);
ZEM_GENTL_API GC_ERROR EventGetDataInfo(EVENT_HANDLE hEvent, const void* pInBuffer, size_t iInSize,
                                        EVENT_DATA_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                        void* pOutBuffer, size_t* piOutSize);
ZEM_GENTL_API GC_ERROR EventGetInfo(EVENT_HANDLE hEvent, EVENT_INFO_CMD iInfoCmd,
                                    INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
ZEM_GENTL_API GC_ERROR EventFlush(EVENT_HANDLE hEvent);
// Ends a wait in EventGetData on this event, which then returns GC_ERR_ABORT.
ZEM_GENTL_API GC_ERROR EventKill(EVENT_HANDLE hEvent);
// The root of the handle tree: interfaces open from the TL_HANDLE, devices from an interface, and
// data streams from a device.
ZEM_GENTL_API GC_ERROR TLOpen(TL_HANDLE* phSystem);
ZEM_GENTL_API GC_ERROR TLClose(TL_HANDLE hSystem);
ZEM_GENTL_API GC_ERROR TLGetInfo(TL_HANDLE hSystem, TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                 void* pBuffer, size_t* piSize);
// The count covers the list as of the last TLUpdateInterfaceList; TLGetInterfaceID takes an index
// from 0 to count - 1.
ZEM_GENTL_API GC_ERROR TLGetNumInterfaces(TL_HANDLE hSystem, uint32_t* piNumIfaces);
ZEM_GENTL_API GC_ERROR TLGetInterfaceID(TL_HANDLE hSystem, uint32_t iIndex, char* sID,
                                        size_t* piSize);
ZEM_GENTL_API GC_ERROR TLGetInterfaceInfo(TL_HANDLE hSystem, const char* sIfaceID,
                                          INTERFACE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                          void* pBuffer, size_t* piSize);
ZEM_GENTL_API GC_ERROR TLOpenInterface(TL_HANDLE hSystem, const char* sIfaceID, IF_HANDLE* phIface);
// Refreshes the interface list; *pbChanged reports whether it differs from before, and iTimeout is
// in milliseconds.
ZEM_GENTL_API GC_ERROR TLUpdateInterfaceList(TL_HANDLE hSystem, bool8_t* pbChanged,
                                             uint64_t iTimeout);
ZEM_GENTL_API GC_ERROR IFClose(IF_HANDLE hIface);
ZEM_GENTL_API GC_ERROR IFGetInfo(IF_HANDLE hIface, INTERFACE_INFO_CMD iInfoCmd,
                                 INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
ZEM_GENTL_API GC_ERROR IFGetNumDevices(IF_HANDLE hIface, uint32_t* piNumDevices);
ZEM_GENTL_API GC_ERROR IFGetDeviceID(IF_HANDLE hIface, uint32_t iIndex, char* sIDeviceID,
                                     size_t* piSize);
ZEM_GENTL_API GC_ERROR IFUpdateDeviceList(IF_HANDLE hIface, bool8_t* pbChanged, uint64_t iTimeout);
ZEM_GENTL_API GC_ERROR IFGetDeviceInfo(IF_HANDLE hIface, const char* sDeviceID,
                                       DEVICE_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                       void* pBuffer, size_t* piSize);
// iOpenFlags comes from the DEVICE_ACCESS_FLAGS list, not from the access statuses.
ZEM_GENTL_API GC_ERROR IFOpenDevice(IF_HANDLE hIface, const char* sDeviceID,
                                    DEVICE_ACCESS_FLAGS iOpenFlags, DEV_HANDLE* phDevice);
// The returned port reaches the remote device's registers, read through GCReadPort and described
// by GCGetPortURL.
ZEM_GENTL_API GC_ERROR DevGetPort(DEV_HANDLE hDevice, PORT_HANDLE* phRemoteDevice);
ZEM_GENTL_API GC_ERROR DevGetNumDataStreams(DEV_HANDLE hDevice, uint32_t* piNumDataStreams);
ZEM_GENTL_API GC_ERROR DevGetDataStreamID(DEV_HANDLE hDevice, uint32_t iIndex, char* sDataStreamID,
                                          size_t* piSize);
ZEM_GENTL_API GC_ERROR DevOpenDataStream(DEV_HANDLE hDevice, const char* sDataStreamID,
                                         DS_HANDLE* phDataStream);
ZEM_GENTL_API GC_ERROR DevGetInfo(DEV_HANDLE hDevice, DEVICE_INFO_CMD iInfoCmd,
                                  INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
ZEM_GENTL_API GC_ERROR DevClose(DEV_HANDLE hDevice);
// The consumer owns pBuffer and must keep it alive until DSRevokeBuffer; pPrivate is handed back
// in every NEW_BUFFER event for it.
ZEM_GENTL_API GC_ERROR DSAnnounceBuffer(DS_HANDLE hDataStream, void* pBuffer, size_t iSize,
                                        void* pPrivate, BUFFER_HANDLE* phBuffer);
// The producer allocates the iSize bytes itself and frees them when the buffer is revoked.
ZEM_GENTL_API GC_ERROR DSAllocAndAnnounceBuffer(DS_HANDLE hDataStream, size_t iSize, void* pPrivate,
                                                BUFFER_HANDLE* phBuffer);
ZEM_GENTL_API GC_ERROR DSFlushQueue(DS_HANDLE hDataStream, ACQ_QUEUE_TYPE iOperation);
// iNumToAcquire limits the number of buffers to fill; GENTL_INFINITE means no limit.
ZEM_GENTL_API GC_ERROR DSStartAcquisition(DS_HANDLE hDataStream, ACQ_START_FLAGS iStartFlags,
                                          uint64_t iNumToAcquire);
ZEM_GENTL_API GC_ERROR DSStopAcquisition(DS_HANDLE hDataStream, ACQ_STOP_FLAGS iStopFlags);
ZEM_GENTL_API GC_ERROR DSGetInfo(DS_HANDLE hDataStream, STREAM_INFO_CMD iInfoCmd,
                                 INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
ZEM_GENTL_API GC_ERROR DSGetBufferID(DS_HANDLE hDataStream, uint32_t iIndex,
                                     BUFFER_HANDLE* phBuffer);
ZEM_GENTL_API GC_ERROR DSClose(DS_HANDLE hDataStream);
// Removes an announced buffer and hands back, through the two out-pointers, the memory and
// pPrivate it was announced with.
ZEM_GENTL_API GC_ERROR DSRevokeBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer, void** pBuffer,
                                      void** pPrivate);
// Places the buffer in the input pool to be filled; a delivered buffer must be queued again before
// it is reused.
ZEM_GENTL_API GC_ERROR DSQueueBuffer(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer);
ZEM_GENTL_API GC_ERROR DSGetBufferInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                       BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType,
                                       void* pBuffer, size_t* piSize);
ZEM_GENTL_API GC_ERROR GCGetNumPortURLs(PORT_HANDLE hPort, uint32_t* piNumURLs);
ZEM_GENTL_API GC_ERROR GCGetPortURLInfo(PORT_HANDLE hPort, uint32_t iURLIndex,
                                        URL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                        size_t* piSize);
// *piNumEntries is the count of entries on entry and the count carried out on return; each entry
// is one GCReadPort-style transfer.
ZEM_GENTL_API GC_ERROR GCReadPortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries,
                                         size_t* piNumEntries);
ZEM_GENTL_API GC_ERROR GCWritePortStacked(PORT_HANDLE hPort, PORT_REGISTER_STACK_ENTRY* pEntries,
                                          size_t* piNumEntries);
// *piNumChunks is the capacity of pChunkData on entry and the number of chunks found on return.
ZEM_GENTL_API GC_ERROR DSGetBufferChunkData(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                            SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks);
// These three calls walk the handle tree back up, from stream to device, device to interface and
// interface to system.
ZEM_GENTL_API GC_ERROR IFGetParentTL(IF_HANDLE hIface, TL_HANDLE* phSystem);
ZEM_GENTL_API GC_ERROR DevGetParentIF(DEV_HANDLE hDevice, IF_HANDLE* phIface);
ZEM_GENTL_API GC_ERROR DSGetParentDev(DS_HANDLE hDataStream, DEV_HANDLE* phDevice);
ZEM_GENTL_API GC_ERROR DSGetNumBufferParts(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                           uint32_t* piNumParts);
ZEM_GENTL_API GC_ERROR DSGetBufferPartInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                           uint32_t iPartIndex, BUFFER_PART_INFO_CMD iInfoCmd,
                                           INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);
// ppSegments and piSizes are parallel arrays of iNumSegments entries; segment i is ppSegments[i]
// with piSizes[i] bytes.
ZEM_GENTL_API GC_ERROR DSAnnounceCompositeBuffer(DS_HANDLE hDataStream, size_t iNumSegments,
                                                 void** ppSegments, size_t* piSizes, void* pPrivate,
                                                 BUFFER_HANDLE* phBuffer);
// iNumInfos is passed by value. Each request reports its own outcome in its iResult field, apart
// from the call's return value.
ZEM_GENTL_API GC_ERROR DSGetBufferInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                              DS_BUFFER_INFO_STACKED* pInfoStacked,
                                              size_t iNumInfos);
ZEM_GENTL_API GC_ERROR DSGetBufferPartInfoStacked(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                                  DS_BUFFER_PART_INFO_STACKED* pInfoStacked,
                                                  size_t iNumInfos);
ZEM_GENTL_API GC_ERROR DSGetNumFlows(DS_HANDLE hDataStream, uint32_t* piNumFlows);
ZEM_GENTL_API GC_ERROR DSGetFlowInfo(DS_HANDLE hDataStream, uint32_t iFlowIndex,
                                     FLOW_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                     size_t* piSize);
ZEM_GENTL_API GC_ERROR DSGetNumBufferSegments(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                              uint32_t* piNumSegments);
ZEM_GENTL_API GC_ERROR DSGetBufferSegmentInfo(DS_HANDLE hDataStream, BUFFER_HANDLE hBuffer,
                                              uint32_t iSegmentIndex, SEGMENT_INFO_CMD iInfoCmd,
                                              INFO_DATATYPE* piType, void* pBuffer, size_t* piSize);

} // extern "C"

// ---------------------------------------------------------------------------------------
// Function-pointer types, one per entry point, for binding a producer with dlsym.

typedef GC_ERROR (*PGCGetInfo)(TL_INFO_CMD, INFO_DATATYPE*, void*, size_t*);
// Each type must repeat its declaration's parameter list exactly. The compiler does not compare
// the two, and a mismatched cast of a dlsym result calls the function with a wrong signature.
typedef GC_ERROR (*PGCGetLastError)(GC_ERROR*, char*, size_t*);
typedef GC_ERROR (*PGCInitLib)(void);
typedef GC_ERROR (*PGCCloseLib)(void);
typedef GC_ERROR (*PGCReadPort)(PORT_HANDLE, uint64_t, void*, size_t*);
typedef GC_ERROR (*PGCWritePort)(PORT_HANDLE, uint64_t, const void*, size_t*);
typedef GC_ERROR (*PGCGetPortURL)(PORT_HANDLE, char*, size_t*);
typedef GC_ERROR (*PGCGetPortInfo)(PORT_HANDLE, PORT_INFO_CMD, INFO_DATATYPE*, void*, size_t*);
typedef GC_ERROR (*PGCRegisterEvent)(EVENTSRC_HANDLE, EVENT_TYPE, EVENT_HANDLE*);
typedef GC_ERROR (*PGCUnregisterEvent)(EVENTSRC_HANDLE, EVENT_TYPE);
typedef GC_ERROR (*PEventGetData)(EVENT_HANDLE, void*, size_t*, uint64_t);
// Same parameters as EventGetDataInfo: the event block from EventGetData goes in as pointer and
// size, and the answer comes out through type, buffer and size.
typedef GC_ERROR (*PEventGetDataInfo)(EVENT_HANDLE, const void*, size_t, EVENT_DATA_INFO_CMD,
                                      INFO_DATATYPE*, void*, size_t*);
typedef GC_ERROR (*PEventGetInfo)(EVENT_HANDLE, EVENT_INFO_CMD, INFO_DATATYPE*, void*, size_t*);
typedef GC_ERROR (*PEventFlush)(EVENT_HANDLE);
typedef GC_ERROR (*PEventKill)(EVENT_HANDLE);
typedef GC_ERROR (*PTLOpen)(TL_HANDLE*);
typedef GC_ERROR (*PTLClose)(TL_HANDLE);
typedef GC_ERROR (*PTLGetInfo)(TL_HANDLE, TL_INFO_CMD, INFO_DATATYPE*, void*, size_t*);
typedef GC_ERROR (*PTLGetNumInterfaces)(TL_HANDLE, uint32_t*);
typedef GC_ERROR (*PTLGetInterfaceID)(TL_HANDLE, uint32_t, char*, size_t*);
typedef GC_ERROR (*PTLGetInterfaceInfo)(TL_HANDLE, const char*, INTERFACE_INFO_CMD, INFO_DATATYPE*,
                                        void*, size_t*);
typedef GC_ERROR (*PTLOpenInterface)(TL_HANDLE, const char*, IF_HANDLE*);
typedef GC_ERROR (*PTLUpdateInterfaceList)(TL_HANDLE, bool8_t*, uint64_t);
typedef GC_ERROR (*PIFClose)(IF_HANDLE);
typedef GC_ERROR (*PIFGetInfo)(IF_HANDLE, INTERFACE_INFO_CMD, INFO_DATATYPE*, void*, size_t*);
typedef GC_ERROR (*PIFGetNumDevices)(IF_HANDLE, uint32_t*);
typedef GC_ERROR (*PIFGetDeviceID)(IF_HANDLE, uint32_t, char*, size_t*);
typedef GC_ERROR (*PIFUpdateDeviceList)(IF_HANDLE, bool8_t*, uint64_t);
typedef GC_ERROR (*PIFGetDeviceInfo)(IF_HANDLE, const char*, DEVICE_INFO_CMD, INFO_DATATYPE*, void*,
                                     size_t*);
typedef GC_ERROR (*PIFOpenDevice)(IF_HANDLE, const char*, DEVICE_ACCESS_FLAGS, DEV_HANDLE*);
typedef GC_ERROR (*PDevGetPort)(DEV_HANDLE, PORT_HANDLE*);
typedef GC_ERROR (*PDevGetNumDataStreams)(DEV_HANDLE, uint32_t*);
typedef GC_ERROR (*PDevGetDataStreamID)(DEV_HANDLE, uint32_t, char*, size_t*);
typedef GC_ERROR (*PDevOpenDataStream)(DEV_HANDLE, const char*, DS_HANDLE*);
typedef GC_ERROR (*PDevGetInfo)(DEV_HANDLE, DEVICE_INFO_CMD, INFO_DATATYPE*, void*, size_t*);
typedef GC_ERROR (*PDevClose)(DEV_HANDLE);
typedef GC_ERROR (*PDSAnnounceBuffer)(DS_HANDLE, void*, size_t, void*, BUFFER_HANDLE*);
typedef GC_ERROR (*PDSAllocAndAnnounceBuffer)(DS_HANDLE, size_t, void*, BUFFER_HANDLE*);
typedef GC_ERROR (*PDSFlushQueue)(DS_HANDLE, ACQ_QUEUE_TYPE);
typedef GC_ERROR (*PDSStartAcquisition)(DS_HANDLE, ACQ_START_FLAGS, uint64_t);
typedef GC_ERROR (*PDSStopAcquisition)(DS_HANDLE, ACQ_STOP_FLAGS);
typedef GC_ERROR (*PDSGetInfo)(DS_HANDLE, STREAM_INFO_CMD, INFO_DATATYPE*, void*, size_t*);
typedef GC_ERROR (*PDSGetBufferID)(DS_HANDLE, uint32_t, BUFFER_HANDLE*);
typedef GC_ERROR (*PDSClose)(DS_HANDLE);
typedef GC_ERROR (*PDSRevokeBuffer)(DS_HANDLE, BUFFER_HANDLE, void**, void**);
typedef GC_ERROR (*PDSQueueBuffer)(DS_HANDLE, BUFFER_HANDLE);
typedef GC_ERROR (*PDSGetBufferInfo)(DS_HANDLE, BUFFER_HANDLE, BUFFER_INFO_CMD, INFO_DATATYPE*,
                                     void*, size_t*);
typedef GC_ERROR (*PGCGetNumPortURLs)(PORT_HANDLE, uint32_t*);
typedef GC_ERROR (*PGCGetPortURLInfo)(PORT_HANDLE, uint32_t, URL_INFO_CMD, INFO_DATATYPE*, void*,
                                      size_t*);
typedef GC_ERROR (*PGCReadPortStacked)(PORT_HANDLE, PORT_REGISTER_STACK_ENTRY*, size_t*);
typedef GC_ERROR (*PGCWritePortStacked)(PORT_HANDLE, PORT_REGISTER_STACK_ENTRY*, size_t*);
typedef GC_ERROR (*PDSGetBufferChunkData)(DS_HANDLE, BUFFER_HANDLE, SINGLE_CHUNK_DATA*, size_t*);
typedef GC_ERROR (*PIFGetParentTL)(IF_HANDLE, TL_HANDLE*);
typedef GC_ERROR (*PDevGetParentIF)(DEV_HANDLE, IF_HANDLE*);
typedef GC_ERROR (*PDSGetParentDev)(DS_HANDLE, DEV_HANDLE*);
typedef GC_ERROR (*PDSGetNumBufferParts)(DS_HANDLE, BUFFER_HANDLE, uint32_t*);
typedef GC_ERROR (*PDSGetBufferPartInfo)(DS_HANDLE, BUFFER_HANDLE, uint32_t, BUFFER_PART_INFO_CMD,
                                         INFO_DATATYPE*, void*, size_t*);
typedef GC_ERROR (*PDSAnnounceCompositeBuffer)(DS_HANDLE, size_t, void**, size_t*, void*,
                                               BUFFER_HANDLE*);
// Unlike the other array-taking calls, the count is passed by value here, not through a size_t
// pointer.
typedef GC_ERROR (*PDSGetBufferInfoStacked)(DS_HANDLE, BUFFER_HANDLE, DS_BUFFER_INFO_STACKED*,
                                            size_t);
typedef GC_ERROR (*PDSGetBufferPartInfoStacked)(DS_HANDLE, BUFFER_HANDLE,
                                                DS_BUFFER_PART_INFO_STACKED*, size_t);
typedef GC_ERROR (*PDSGetNumFlows)(DS_HANDLE, uint32_t*);
typedef GC_ERROR (*PDSGetFlowInfo)(DS_HANDLE, uint32_t, FLOW_INFO_CMD, INFO_DATATYPE*, void*,
                                   size_t*);
typedef GC_ERROR (*PDSGetNumBufferSegments)(DS_HANDLE, BUFFER_HANDLE, uint32_t*);
// Last of the entry points; ZEM_GENTL_ENTRY_POINTS lists the same names in the same order and must
// be kept in step with them.
typedef GC_ERROR (*PDSGetBufferSegmentInfo)(DS_HANDLE, BUFFER_HANDLE, uint32_t, SEGMENT_INFO_CMD,
                                            INFO_DATATYPE*, void*, size_t*);

// The 64 entry-point names in declaration order, e.g. for binding them in a loop.
#define ZEM_GENTL_ENTRY_POINTS(X)                                                                  \
    X(GCGetInfo)                                                                                   \
    X(GCGetLastError)                                                                              \
    X(GCInitLib)                                                                                   \
    X(GCCloseLib)                                                                                  \
    X(GCReadPort)                                                                                  \
    X(GCWritePort)                                                                                 \
    X(GCGetPortURL)                                                                                \
    X(GCGetPortInfo)                                                                               \
    X(GCRegisterEvent)                                                                             \
    X(GCUnregisterEvent)                                                                           \
    X(EventGetData)                                                                                \
    X(EventGetDataInfo)                                                                            \
    X(EventGetInfo)                                                                                \
    X(EventFlush)                                                                                  \
    X(EventKill)                                                                                   \
    X(TLOpen)                                                                                      \
    X(TLClose)                                                                                     \
    X(TLGetInfo)                                                                                   \
    X(TLGetNumInterfaces)                                                                          \
    X(TLGetInterfaceID)                                                                            \
    X(TLGetInterfaceInfo)                                                                          \
    X(TLOpenInterface)                                                                             \
    X(TLUpdateInterfaceList)                                                                       \
    X(IFClose)                                                                                     \
    X(IFGetInfo)                                                                                   \
    X(IFGetNumDevices)                                                                             \
    X(IFGetDeviceID)                                                                               \
    X(IFUpdateDeviceList)                                                                          \
    X(IFGetDeviceInfo)                                                                             \
    X(IFOpenDevice)                                                                                \
    X(DevGetPort)                                                                                  \
    X(DevGetNumDataStreams)                                                                        \
    X(DevGetDataStreamID)                                                                          \
    X(DevOpenDataStream)                                                                           \
    X(DevGetInfo)                                                                                  \
    X(DevClose)                                                                                    \
    X(DSAnnounceBuffer)                                                                            \
    X(DSAllocAndAnnounceBuffer)                                                                    \
    X(DSFlushQueue)                                                                                \
    X(DSStartAcquisition)                                                                          \
    X(DSStopAcquisition)                                                                           \
    X(DSGetInfo)                                                                                   \
    X(DSGetBufferID)                                                                               \
    X(DSClose)                                                                                     \
    X(DSRevokeBuffer)                                                                              \
    X(DSQueueBuffer)                                                                               \
    X(DSGetBufferInfo)                                                                             \
    X(GCGetNumPortURLs)                                                                            \
    X(GCGetPortURLInfo)                                                                            \
    X(GCReadPortStacked)                                                                           \
    X(GCWritePortStacked)                                                                          \
    X(DSGetBufferChunkData)                                                                        \
    X(IFGetParentTL)                                                                               \
    X(DevGetParentIF)                                                                              \
    X(DSGetParentDev)                                                                              \
    X(DSGetNumBufferParts)                                                                         \
    X(DSGetBufferPartInfo)                                                                         \
    X(DSAnnounceCompositeBuffer)                                                                   \
    X(DSGetBufferInfoStacked)                                                                      \
    X(DSGetBufferPartInfoStacked)                                                                  \
    X(DSGetNumFlows)                                                                               \
    X(DSGetFlowInfo)                                                                               \
    X(DSGetNumBufferSegments)                                                                      \
    X(DSGetBufferSegmentInfo)

} // namespace GenTL
