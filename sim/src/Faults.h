// Faults that a scenario or a test can switch on for the producer, one interface or one
// camera. Plain data: each module reads the fields that concern it. A code of 0 means
// "no fault"; other codes are GenTL error codes returned by the faulty call.
#pragma once

#include <cstdint>
#include <string>

namespace ZemSim {

enum class UrlFault { None, Missing, Oversized, Error, SecondSizeZero, NoLength, FourSlashes };
enum class ResetFault { None, Fails, NeverReturns };

struct Faults {
    // Library and modules.
    int32_t initLib = 0;       // GCInitLib fails
    int32_t tlOpen = 0;        // TLOpen fails
    int32_t tlClose = 0;       // TLClose fails (the module is closed all the same)
    int32_t ifClose = 0;       // IFClose fails (the module is closed all the same)
    int32_t numChildren = 0;   // TLGetNumInterfaces / IFGetNumDevices fail
    int64_t childIdIndex = -1; // TLGetInterfaceID / IFGetDeviceID fail for this index
    int32_t updateList = 0;    // TLUpdateInterfaceList / IFUpdateDeviceList fail
    bool listChanged = false;  // list updates always report a change
    bool openInterfaceNullHandle = false;
    // Quirks of other producers.
    bool stickyLastError = false;   // a failure fails the thread's next calls until read
    bool tlInfoMissing = false;     // TLGetInfo is not implemented
    bool exclusiveIgnored = false;  // a second open of an open camera succeeds
    bool urlInfoUrlOnly = false;    // URL information answers only the URL
    bool devCloseMissing = false;   // DevClose is not implemented
    bool deviceInfoDiffers = false; // listed serial number and version differ from the camera

    // Information values.
    bool stringsWithoutNul = false; // string values delivered without their terminator
    bool intAsString = false;       // integer values delivered as decimal strings
    bool intWrongSize = false;      // 32-bit values as 8 bytes, 64-bit values as 4 bytes
    bool hugeString = false;        // the display name is 10,000 bytes long
    bool truncateStrings = false;   // a short buffer is filled instead of refused

    // Opening a device.
    int32_t openDevice = 0;      // IFOpenDevice fails with this code ...
    uint32_t openDeviceFrom = 1; // ... from the Nth open on (1 = always)
    bool openDeviceNullHandle = false;
    int32_t getPort = 0; // DevGetPort fails

    // Description URL.
    UrlFault url = UrlFault::None;
    bool noVersionInfo = false;
    bool noHashInfo = false;

    // Port transfers. An address fault hits every transfer that touches the address.
    int64_t readTimeoutAt = -1;
    int64_t readErrorAt = -1;
    int64_t writeTimeoutAt = -1;
    int64_t writeErrorAt = -1;
    int64_t failAfterTransfers = -1; // transfers beyond this count fail ...
    int32_t transferError = -1010;   // ... with this code (IO by default)

    // Reset and file access.
    ResetFault reset = ResetFault::None;
    bool fileOpen = false;   // Open reports Failure
    bool fileWrite = false;  // Write reports Failure
    bool fileClose = false;  // Close reports Failure
    uint32_t shortWrite = 0; // a Write accepts at most this many bytes (0 = all)
};

// Parses a "faults" JSON object. Unknown keys and bad values are errors (the message
// goes to *error) so that a typo in a scenario does not silently test nothing.
bool ParseFaults(const std::string& json, Faults* faults, std::string* error);

// Error code from its GenTL name without prefix ("IO", "ACCESS_DENIED") or a number.
bool ParseErrorCode(const std::string& name, int32_t* code);

} // namespace ZemSim
