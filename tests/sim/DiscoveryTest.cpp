// Discovery and information: the module tree of the built-in scenario, every info
// command of system, interface and device with the two-step size protocol, and the
// library life cycle.
#include "SimProducer.h"

#include <cstring>

namespace simtest {
namespace {

// Uses a bare Producer without the fixture to test the order of library calls. Before GCInitLib
// every call answers NOT_INITIALIZED. A second init, or a second TLOpen, answers RESOURCE_IN_USE.
TEST(SimLifecycle, CallsBeforeInitAndDoubleInitAreRefused) {
    Producer p;
    ASSERT_TRUE(p.Loaded());
    TL_HANDLE tl = nullptr;
    size_t size = 0;
    EXPECT_EQ(p.TLOpen(&tl), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(p.GCGetInfo(TL_INFO_ID, nullptr, nullptr, &size), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(p.GCCloseLib(), GC_ERR_NOT_INITIALIZED);
    ASSERT_EQ(p.GCInitLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(p.GCInitLib(), GC_ERR_RESOURCE_IN_USE);
    ASSERT_EQ(p.TLOpen(&tl), GC_ERR_SUCCESS);
    TL_HANDLE second = nullptr;
    EXPECT_EQ(p.TLOpen(&second), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(p.TLClose(tl), GC_ERR_SUCCESS);
    EXPECT_EQ(p.TLClose(tl), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(p.GCCloseLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(p.GCCloseLib(), GC_ERR_NOT_INITIALIZED);

    // GCGetLastError still works after the library is closed. It reports the last failure, the
    // refused second GCCloseLib, with its code and a message naming that call.
    GC_ERROR code = 0;
    std::string text;
    EXPECT_EQ(
        QueryText([&](INFO_DATATYPE*, void* b,
                      size_t* s) { return p.GCGetLastError(&code, static_cast<char*>(b), s); },
                  &text),
        GC_ERR_SUCCESS);
    EXPECT_EQ(code, GC_ERR_NOT_INITIALIZED);
    EXPECT_NE(text.find("GCCloseLib"), std::string::npos) << text;
}

using SimDiscovery = SimTest;

TEST_F(SimDiscovery, ListsAreEmptyUntilUpdatedThenShowTheScenario) {
    ASSERT_EQ(ifs.size(), 2u);
    IF_HANDLE h = nullptr;
    ASSERT_EQ(p->TLOpenInterface(tl, "CXP1", &h), GC_ERR_SUCCESS);
    uint32_t n = 99;
    // n starts at 99, so reading 0 proves the call wrote it. The device list stays empty until
    // IFUpdateDeviceList runs.
    EXPECT_EQ(p->IFGetNumDevices(h, &n), GC_ERR_SUCCESS);
    EXPECT_EQ(n, 0u);
    bool8_t changed = false;
    // The first update finds the two cameras and reports a change. The second finds nothing new.
    // 100 is the timeout argument.
    ASSERT_EQ(p->IFUpdateDeviceList(h, &changed, 100), GC_ERR_SUCCESS);
    EXPECT_TRUE(changed);
    ASSERT_EQ(p->IFUpdateDeviceList(h, &changed, 100), GC_ERR_SUCCESS);
    EXPECT_FALSE(changed);
    EXPECT_EQ(p->IFGetNumDevices(h, &n), GC_ERR_SUCCESS);
    EXPECT_EQ(n, 2u);
    ifs[1] = h;
    EXPECT_EQ(DeviceId(0, 0), "CXP0-Dev0");
    EXPECT_EQ(DeviceId(0, 1), "CXP0-Dev1");
    EXPECT_EQ(DeviceId(1, 1), "CXP1-Dev1");
    size_t size = 0;
    // Index 2 is one past both the two devices of CXP1 and the two interfaces.
    EXPECT_EQ(p->IFGetDeviceID(h, 2, nullptr, &size), GC_ERR_INVALID_INDEX);
    EXPECT_EQ(p->TLGetInterfaceID(tl, 2, nullptr, &size), GC_ERR_INVALID_INDEX);
    IF_HANDLE again = nullptr;
    EXPECT_EQ(p->TLOpenInterface(tl, "CXP1", &again), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(p->TLOpenInterface(tl, "nope", &again), GC_ERR_INVALID_ID);
}

// Expected result of one info command. text is set for strings, and number holds the value
// otherwise.
struct InfoCase {
    int32_t cmd;
    INFO_DATATYPE type;
    const char* text; // expected text, or null for numbers
    uint64_t number;
};

// Checks one value through the two-step protocol: size and type first, a buffer one
// byte short is refused, the exact size is filled.
void CheckInfo(const std::function<GC_ERROR(int32_t, INFO_DATATYPE*, void*, size_t*)>& fn,
               const InfoCase& c) {
    SCOPED_TRACE("info command " + std::to_string(c.cmd));
    // type starts at -1 and the buffer is filled with 0xEE, so values the producer left unwritten
    // can be detected.
    INFO_DATATYPE type = -1;
    size_t size = 0;
    ASSERT_EQ(fn(c.cmd, &type, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(type, c.type);
    ASSERT_GT(size, 0u);
    std::vector<uint8_t> buf(size + 8, 0xEE);
    // One byte short, for example a 6-byte buffer for "ZemSim", whose reported size of 7 counts
    // the NUL. The query must be refused without touching the buffer.
    size_t shorter = size - 1;
    EXPECT_EQ(fn(c.cmd, &type, buf.data(), &shorter), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(buf[0], 0xEE) << "a refused query wrote into the buffer";
    size_t exact = size;
    ASSERT_EQ(fn(c.cmd, &type, buf.data(), &exact), GC_ERR_SUCCESS);
    EXPECT_EQ(exact, size);
    if (c.text != nullptr) {
        // For strings the reported size includes the terminating NUL.
        EXPECT_EQ(buf[size - 1], 0);
        EXPECT_STREQ(reinterpret_cast<const char*>(buf.data()), c.text);
    } else {
        uint64_t v = 0;
        // The reported size bytes are copied into a zeroed 64-bit value, so 4-byte INT32 and
        // UINT32 results compare as numbers too.
        std::memcpy(&v, buf.data(), size);
        EXPECT_EQ(v, c.number);
    }
    // A null size pointer is refused even when a buffer is given.
    EXPECT_EQ(fn(c.cmd, &type, buf.data(), nullptr), GC_ERR_INVALID_PARAMETER);
}

TEST_F(SimDiscovery, SystemInformation) {
    const InfoCase cases[] = {
        {TL_INFO_ID, INFO_DATATYPE_STRING, "ZemSim", 0},
        {TL_INFO_VENDOR, INFO_DATATYPE_STRING, "Zemtec", 0},
        {TL_INFO_MODEL, INFO_DATATYPE_STRING, "ZemSim GenTL producer", 0},
        {TL_INFO_VERSION, INFO_DATATYPE_STRING, "1.0.0", 0},
        {TL_INFO_TLTYPE, INFO_DATATYPE_STRING, "CXP", 0},
        {TL_INFO_NAME, INFO_DATATYPE_STRING, "zemsim.cti", 0},
        {TL_INFO_DISPLAYNAME, INFO_DATATYPE_STRING, "Zemtec ZemSim CoaXPress producer", 0},
        {TL_INFO_CHAR_ENCODING, INFO_DATATYPE_INT32, nullptr, TL_CHAR_ENCODING_ASCII},
        {TL_INFO_GENTL_VER_MAJOR, INFO_DATATYPE_UINT32, nullptr, 1},
        {TL_INFO_GENTL_VER_MINOR, INFO_DATATYPE_UINT32, nullptr, 6},
    };
    // Each system value must be identical through TLGetInfo on the open handle and through
    // GCGetInfo, which needs no handle.
    for (const auto& c : cases) {
        CheckInfo([&](int32_t cmd, INFO_DATATYPE* t, void* b,
                      size_t* s) { return p->TLGetInfo(tl, cmd, t, b, s); },
                  c);
        CheckInfo([&](int32_t cmd, INFO_DATATYPE* t, void* b,
                      size_t* s) { return p->GCGetInfo(cmd, t, b, s); },
                  c);
    }
    std::string path;
    ASSERT_EQ(QueryText([&](INFO_DATATYPE* t, void* b,
                            size_t* s) { return p->TLGetInfo(tl, TL_INFO_PATHNAME, t, b, s); },
                        &path),
              GC_ERR_SUCCESS);
    // Only the trailing "/zemsim.cti", 11 characters, is compared, since the directory depends on
    // where the library was loaded from.
    EXPECT_EQ(path.substr(path.size() - 11), "/zemsim.cti");
}

TEST_F(SimDiscovery, InterfaceInformation) {
    IF_HANDLE h = OpenInterface(0);
    const InfoCase cases[] = {
        {INTERFACE_INFO_ID, INFO_DATATYPE_STRING, "CXP0", 0},
        {INTERFACE_INFO_DISPLAYNAME, INFO_DATATYPE_STRING, "ZemSim CoaXPress grabber, connector A",
         0},
        {INTERFACE_INFO_TLTYPE, INFO_DATATYPE_STRING, "CXP", 0},
    };
    for (const auto& c : cases) {
        // The same interface values are checked by id through the system and through the opened
        // interface handle.
        CheckInfo([&](int32_t cmd, INFO_DATATYPE* t, void* b,
                      size_t* s) { return p->TLGetInterfaceInfo(tl, "CXP0", cmd, t, b, s); },
                  c);
        CheckInfo([&](int32_t cmd, INFO_DATATYPE* t, void* b,
                      size_t* s) { return p->IFGetInfo(h, cmd, t, b, s); },
                  c);
    }
    TL_HANDLE parent = nullptr;
    EXPECT_EQ(p->IFGetParentTL(h, &parent), GC_ERR_SUCCESS);
    EXPECT_EQ(parent, tl);
}

TEST_F(SimDiscovery, DeviceInformationBeforeAndAfterOpening) {
    IF_HANDLE h = OpenInterface(0);
    const InfoCase closed[] = {
        {DEVICE_INFO_ID, INFO_DATATYPE_STRING, "CXP0-Dev0", 0},
        {DEVICE_INFO_VENDOR, INFO_DATATYPE_STRING, "Zemtec", 0},
        {DEVICE_INFO_MODEL, INFO_DATATYPE_STRING, "ZC-2040M", 0},
        {DEVICE_INFO_TLTYPE, INFO_DATATYPE_STRING, "CXP", 0},
        {DEVICE_INFO_DISPLAYNAME, INFO_DATATYPE_STRING, "Zemtec ZC-2040M (ZC2040-0001)", 0},
        {DEVICE_INFO_ACCESS_STATUS, INFO_DATATYPE_INT32, nullptr, DEVICE_ACCESS_STATUS_READWRITE},
        {DEVICE_INFO_USER_DEFINED_NAME, INFO_DATATYPE_STRING, "line-left", 0},
        {DEVICE_INFO_SERIAL_NUMBER, INFO_DATATYPE_STRING, "ZC2040-0001", 0},
        {DEVICE_INFO_VERSION, INFO_DATATYPE_STRING, "1.0.0", 0},
        {DEVICE_INFO_TIMESTAMP_FREQUENCY, INFO_DATATYPE_UINT64, nullptr, 1000000000},
    };
    for (const auto& c : closed)
        CheckInfo([&](int32_t cmd, INFO_DATATYPE* t, void* b,
                      size_t* s) { return p->IFGetDeviceInfo(h, "CXP0-Dev0", cmd, t, b, s); },
                  c);

    DEV_HANDLE dev = OpenDevice(0, 0);
    // Each case is copied so that only the access status changes, to OPEN_READWRITE now that this
    // process holds the camera. All other values must match the pre-open answers.
    for (auto c : closed) {
        if (c.cmd == DEVICE_INFO_ACCESS_STATUS)
            c.number = DEVICE_ACCESS_STATUS_OPEN_READWRITE;
        CheckInfo([&](int32_t cmd, INFO_DATATYPE* t, void* b,
                      size_t* s) { return p->DevGetInfo(dev, cmd, t, b, s); },
                  c);
    }
    // The identification the producer reports is what the camera's features read.
    PORT_HANDLE port = Port(dev);
    // Text fields read from the camera's registers at these addresses must equal the
    // identification the producer reported above.
    EXPECT_EQ(ReadText(port, 0x0000, 32), "Zemtec");
    EXPECT_EQ(ReadText(port, 0x0020, 32), "ZC-2040M");
    EXPECT_EQ(ReadText(port, 0x0060, 32), "1.0.0");
    EXPECT_EQ(ReadText(port, 0x0080, 32), "1.0.0.100");
    EXPECT_EQ(ReadText(port, 0x00D0, 16), "ZC2040-0001");
    EXPECT_EQ(ReadText(port, 0x00E0, 16), "line-left");
    IF_HANDLE parent = nullptr;
    EXPECT_EQ(p->DevGetParentIF(dev, &parent), GC_ERR_SUCCESS);
    EXPECT_EQ(parent, h);
    uint32_t streams = 9;
    EXPECT_EQ(p->DevGetNumDataStreams(dev, &streams), GC_ERR_SUCCESS);
    // streams starts at 9, so reading 0 proves the producer reports no data streams.
    EXPECT_EQ(streams, 0u);
}

// CXP0-Dev1 is an empty slot. Its model and vendor are empty strings and its access status is
// NOACCESS, so an open answers NOT_AVAILABLE rather than INVALID_ID.
TEST_F(SimDiscovery, EmptySlotHasNoModelAndCannotBeOpened) {
    IF_HANDLE h = OpenInterface(0);
    EXPECT_EQ(DeviceInfoText(h, "CXP0-Dev1", DEVICE_INFO_MODEL), "");
    EXPECT_EQ(DeviceInfoText(h, "CXP0-Dev1", DEVICE_INFO_VENDOR), "");
    int32_t status = -1;
    size_t size = sizeof status;
    INFO_DATATYPE type = 0;
    EXPECT_EQ(p->IFGetDeviceInfo(h, "CXP0-Dev1", DEVICE_INFO_ACCESS_STATUS, &type, &status, &size),
              GC_ERR_SUCCESS);
    EXPECT_EQ(status, DEVICE_ACCESS_STATUS_NOACCESS);
    DEV_HANDLE dev = nullptr;
    EXPECT_EQ(p->IFOpenDevice(h, "CXP0-Dev1", DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_NOT_AVAILABLE);
}

// Event registration and data stream calls answer NOT_IMPLEMENTED. A custom info command on the
// system answers INVALID_PARAMETER instead.
TEST_F(SimDiscovery, UnsupportedPartsAnswerNotImplemented) {
    EVENT_HANDLE ev = nullptr;
    EXPECT_EQ(p->GCRegisterEvent(tl, EVENT_ERROR, &ev), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(p->DSClose(nullptr), GC_ERR_NOT_IMPLEMENTED);
    size_t size = 0;
    EXPECT_EQ(p->TLGetInfo(tl, TL_INFO_CUSTOM_ID, nullptr, nullptr, &size),
              GC_ERR_INVALID_PARAMETER);
}

} // namespace
} // namespace simtest
