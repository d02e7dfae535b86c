// Each fault a scenario or a test can switch on, and the error it promises. One table;
// every case starts from a fresh producer with the built-in scenario.
#include "SimProducer.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace simtest {
namespace {

enum Level { System, Interface, Device };

// Fixture whose probes share one camera port, opened on first use. The test loop sets cameraPort
// back to null after each restart, so a port from the previous producer is never reused.
class SimFault : public SimTest {
public:
    // Helpers for the probes.
    PORT_HANDLE CameraPort() {
        // The device is opened only when a probe asks for the port, which is after the case's
        // faults have been set.
        if (cameraPort == nullptr)
            cameraPort = Port(OpenDevice(0, 0));
        return cameraPort;
    }
    PORT_HANDLE cameraPort = nullptr; // camera [0, 0], opened on first use

    // Only the status counts. The 4 bytes read into v are discarded, so a probe can aim at any
    // address.
    GC_ERROR Read(uint64_t address) {
        uint32_t v = 0;
        size_t n = 4;
        return p->GCReadPort(CameraPort(), address, &v, &n);
    }

    // The null buffer asks only for the type and size of URL index 0. The returned code is what
    // the cases compare.
    GC_ERROR UrlQuery(int32_t cmd, size_t* size) {
        INFO_DATATYPE t = 0;
        return p->GCGetPortURLInfo(CameraPort(), 0, cmd, &t, nullptr, size);
    }

    // Runs one file operation on the camera and returns FileOperationStatus.
    uint32_t FileOp(PORT_HANDLE port, uint32_t op) {
        // 0x3004 takes the operation code, writing 1 to 0x3020 executes it, and 0x3014 is read
        // back as the status. FirmwareTest.cpp names these kOperation, kExecute and kStatus.
        // Unlike UploadFile's execute, this does not wait for 0x3020 to clear.
        WriteU32(port, 0x3004, op);
        WriteU32(port, 0x3020, 1);
        return ReadU32(port, 0x3014);
    }
};

// One row of the table: json goes to the setter chosen by level, then probe runs on the fixture,
// and its returned code must equal expected. Probes may check side effects with their own EXPECTs.
struct FaultCase {
    const char* name;
    Level level;
    const char* json;
    GC_ERROR expected;
    std::function<GC_ERROR(SimFault&)> probe;
};

// Order in the table carries no meaning, because the test loop restarts the producer before each
// row.
const FaultCase kCases[] = {
    {"TLClose fails but closes", System, R"({"tlClose":"ERROR"})", GC_ERR_ERROR,
     [](SimFault& t) {
         const GC_ERROR rc = t.p->TLClose(t.tl);
         // The close reports an error, so a reopen that succeeds is what shows the close took
         // effect anyway.
         TL_HANDLE again = nullptr;
         EXPECT_EQ(t.p->TLOpen(&again), GC_ERR_SUCCESS);
         return rc;
     }},
    {"TLGetNumInterfaces fails", System, R"({"numChildren":"IO"})", GC_ERR_IO,
     [](SimFault& t) {
         uint32_t n = 0;
         return t.p->TLGetNumInterfaces(t.tl, &n);
     }},
    {"interface ID unreadable for one index", System, R"({"childIdIndex":1})", GC_ERR_ERROR,
     [](SimFault& t) {
         size_t size = 0;
         // Index 0 must still answer, which confines the fault to the index that childIdIndex
         // names, 1 here.
         EXPECT_EQ(t.p->TLGetInterfaceID(t.tl, 0, nullptr, &size), GC_ERR_SUCCESS);
         return t.p->TLGetInterfaceID(t.tl, 1, nullptr, &size);
     }},
    {"interface list update fails", System, R"({"updateList":"IO"})", GC_ERR_IO,
     [](SimFault& t) {
         bool8_t changed = true;
         return t.p->TLUpdateInterfaceList(t.tl, &changed, 10);
     }},
    {"interface list always changed", System, R"({"listChanged":true})", GC_ERR_SUCCESS,
     [](SimFault& t) {
         // This starts false, so the EXPECT_TRUE below can only pass if the producer wrote true.
         bool8_t changed = false;
         const GC_ERROR rc = t.p->TLUpdateInterfaceList(t.tl, &changed, 10);
         EXPECT_TRUE(changed);
         return rc;
     }},
    {"strings without terminator", System, R"({"stringsWithoutNul":true})", GC_ERR_SUCCESS,
     [](SimFault& t) {
         char buf[16] = {};
         size_t size = sizeof buf;
         INFO_DATATYPE type = 0;
         const GC_ERROR rc = t.p->TLGetInfo(t.tl, TL_INFO_VENDOR, &type, buf, &size);
         // With the fault, the size counts only the six characters of "Zemtec", with no
         // terminator. The zero-filled buffer and the explicit length keep the comparison inside
         // buf.
         EXPECT_EQ(size, 6u);
         EXPECT_EQ(std::string(buf, size), "Zemtec");
         return rc;
     }},
    {"integer answered as a string", System, R"({"intAsString":true})", GC_ERR_SUCCESS,
     [](SimFault& t) {
         // The buffer is zero-filled, so EXPECT_STREQ finds a terminator inside it even if the
         // answer brings none.
         char buf[8] = {};
         size_t size = sizeof buf;
         INFO_DATATYPE type = 0;
         const GC_ERROR rc = t.p->TLGetInfo(t.tl, TL_INFO_GENTL_VER_MINOR, &type, buf, &size);
         EXPECT_EQ(type, INFO_DATATYPE_STRING);
         EXPECT_STREQ(buf, "6");
         return rc;
     }},
    {"integer with the wrong size", System, R"({"intWrongSize":true})", GC_ERR_SUCCESS,
     [](SimFault& t) {
         size_t size = 0;
         INFO_DATATYPE type = 0;
         // Size query only: the type says UINT32, yet the reported size is 8 rather than the 4 a
         // uint32 takes.
         const GC_ERROR rc = t.p->TLGetInfo(t.tl, TL_INFO_GENTL_VER_MAJOR, &type, nullptr, &size);
         EXPECT_EQ(type, INFO_DATATYPE_UINT32);
         EXPECT_EQ(size, 8u);
         return rc;
     }},
    {"10,000-byte string refused in 4096 bytes", System, R"({"hugeString":true})",
     GC_ERR_BUFFER_TOO_SMALL,
     [](SimFault& t) {
         size_t size = 0;
         INFO_DATATYPE type = 0;
         // The size query succeeds and announces 10000 bytes. Offering only 4096 must then be
         // refused with GC_ERR_BUFFER_TOO_SMALL.
         EXPECT_EQ(t.p->TLGetInfo(t.tl, TL_INFO_DISPLAYNAME, &type, nullptr, &size),
                   GC_ERR_SUCCESS);
         EXPECT_EQ(size, 10000u);
         std::vector<char> buf(4096);
         size = buf.size();
         return t.p->TLGetInfo(t.tl, TL_INFO_DISPLAYNAME, &type, buf.data(), &size);
     }},
    {"10,000-byte string cut to 4096 bytes", System,
     R"({"hugeString":true,"truncateStrings":true})", GC_ERR_SUCCESS,
     [](SimFault& t) {
         std::vector<char> buf(4096, 0);
         size_t size = buf.size();
         INFO_DATATYPE type = 0;
         const GC_ERROR rc = t.p->TLGetInfo(t.tl, TL_INFO_DISPLAYNAME, &type, buf.data(), &size);
         // With truncateStrings the same too-small buffer is accepted. A non-zero last byte shows
         // all 4096 bytes were written, with no room left for a terminator.
         EXPECT_NE(buf.back(), 0) << "filled to the end, without terminator";
         return rc;
     }},
    {"TLOpenInterface succeeds with a null handle", System, R"({"openInterfaceNullHandle":true})",
     GC_ERR_SUCCESS,
     [](SimFault& t) {
         // Preset to a non-null value, so the check below proves the producer wrote null rather
         // than left the handle alone.
         IF_HANDLE h = reinterpret_cast<IF_HANDLE>(1);
         const GC_ERROR rc = t.p->TLOpenInterface(t.tl, "CXP0", &h);
         EXPECT_EQ(h, nullptr);
         return rc;
     }},
    {"IFClose fails but closes", Interface, R"({"ifClose":"ERROR"})", GC_ERR_ERROR,
     [](SimFault& t) {
         IF_HANDLE h = t.OpenInterface(0);
         const GC_ERROR rc = t.p->IFClose(h);
         // A second close reporting an invalid handle shows the first one released it despite
         // GC_ERR_ERROR. The fixture's slot is then cleared, since that handle is gone.
         EXPECT_EQ(t.p->IFClose(h), GC_ERR_INVALID_HANDLE);
         t.ifs[0] = nullptr;
         return rc;
     }},
    {"IFGetNumDevices fails", Interface, R"({"numChildren":"ERROR"})", GC_ERR_ERROR,
     [](SimFault& t) {
         uint32_t n = 0;
         return t.p->IFGetNumDevices(t.OpenInterface(0), &n);
     }},
    {"device ID unreadable for one index", Interface, R"({"childIdIndex":0})", GC_ERR_ERROR,
     [](SimFault& t) {
         size_t size = 0;
         // childIdIndex 0 makes the very first device ID unreadable.
         return t.p->IFGetDeviceID(t.OpenInterface(0), 0, nullptr, &size);
     }},
    {"device list update fails", Interface, R"({"updateList":"TIMEOUT"})", GC_ERR_TIMEOUT,
     [](SimFault& t) {
         IF_HANDLE h = nullptr;
         EXPECT_EQ(t.p->TLOpenInterface(t.tl, "CXP0", &h), GC_ERR_SUCCESS);
         bool8_t changed = false;
         return t.p->IFUpdateDeviceList(h, &changed, 10);
     }},
    {"device list always changed", Interface, R"({"listChanged":true})", GC_ERR_SUCCESS,
     [](SimFault& t) {
         bool8_t changed = false;
         const GC_ERROR rc = t.p->IFUpdateDeviceList(t.OpenInterface(0), &changed, 10);
         EXPECT_TRUE(changed);
         return rc;
     }},
    {"open refused: access denied", Device, R"({"openDevice":"ACCESS_DENIED"})",
     GC_ERR_ACCESS_DENIED,
     [](SimFault& t) {
         DEV_HANDLE d = nullptr;
         // Access denied and in use are separate rows so that each error code is checked on its
         // own.
         return t.p->IFOpenDevice(t.OpenInterface(0), "CXP0-Dev0", DEVICE_ACCESS_EXCLUSIVE, &d);
     }},
    {"open refused: in use", Device, R"({"openDevice":"RESOURCE_IN_USE"})", GC_ERR_RESOURCE_IN_USE,
     [](SimFault& t) {
         DEV_HANDLE d = nullptr;
         return t.p->IFOpenDevice(t.OpenInterface(0), "CXP0-Dev0", DEVICE_ACCESS_EXCLUSIVE, &d);
     }},
    {"open fails from the second open on", Device, R"({"openDevice":"IO","openDeviceFrom":2})",
     GC_ERR_IO,
     [](SimFault& t) {
         IF_HANDLE h = t.OpenInterface(0);
         DEV_HANDLE d = nullptr;
         // The first open still succeeds, so the count starts at 1. Both later opens fail, which
         // shows the fault stays on from the second open rather than hitting once.
         EXPECT_EQ(t.p->IFOpenDevice(h, "CXP0-Dev0", DEVICE_ACCESS_EXCLUSIVE, &d), GC_ERR_SUCCESS);
         EXPECT_EQ(t.p->DevClose(d), GC_ERR_SUCCESS);
         EXPECT_EQ(t.p->IFOpenDevice(h, "CXP0-Dev0", DEVICE_ACCESS_EXCLUSIVE, &d), GC_ERR_IO);
         return t.p->IFOpenDevice(h, "CXP0-Dev0", DEVICE_ACCESS_EXCLUSIVE, &d);
     }},
    {"open succeeds with a null handle", Device, R"({"openDeviceNullHandle":true})", GC_ERR_SUCCESS,
     [](SimFault& t) {
         // Preset to a non-null value, as in the TLOpenInterface case, so a null afterwards was
         // written by the producer.
         DEV_HANDLE d = reinterpret_cast<DEV_HANDLE>(1);
         const GC_ERROR rc =
             t.p->IFOpenDevice(t.OpenInterface(0), "CXP0-Dev0", DEVICE_ACCESS_EXCLUSIVE, &d);
         EXPECT_EQ(d, nullptr);
         return rc;
     }},
    {"DevGetPort fails", Device, R"({"getPort":"IO"})", GC_ERR_IO,
     [](SimFault& t) {
         PORT_HANDLE port = nullptr;
         return t.p->DevGetPort(t.OpenDevice(0, 0), &port);
     }},
    {"URL information missing", Device, R"({"url":"missing"})", GC_ERR_INVALID_INDEX,
     [](SimFault& t) {
         uint32_t n = 9;
         // n is preset to 9 so that reading 0 proves it was written. With no URLs, index 0 is out
         // of range, hence GC_ERR_INVALID_INDEX.
         EXPECT_EQ(t.p->GCGetNumPortURLs(t.CameraPort(), &n), GC_ERR_SUCCESS);
         EXPECT_EQ(n, 0u);
         size_t size = 0;
         return t.UrlQuery(URL_INFO_URL, &size);
     }},
    {"URL information fails", Device, R"({"url":"error"})", GC_ERR_IO,
     [](SimFault& t) {
         size_t size = 0;
         return t.UrlQuery(URL_INFO_URL, &size);
     }},
    {"URL over 4096 bytes", Device, R"({"url":"oversized"})", GC_ERR_SUCCESS,
     [](SimFault& t) {
         size_t size = 0;
         const GC_ERROR rc = t.UrlQuery(URL_INFO_URL, &size);
         EXPECT_GT(size, 4096u);
         return rc;
     }},
    {"second URL query reports size 0", Device, R"({"url":"secondSizeZero"})", GC_ERR_SUCCESS,
     [](SimFault& t) {
         PORT_HANDLE port = t.CameraPort();
         size_t size = 0;
         INFO_DATATYPE type = 0;
         EXPECT_EQ(t.p->GCGetPortURLInfo(port, 0, URL_INFO_URL, &type, nullptr, &size),
                   GC_ERR_SUCCESS);
         // A buffer of exactly the announced size. The second call must still succeed while
         // reporting size 0.
         std::vector<char> buf(size);
         const GC_ERROR rc = t.p->GCGetPortURLInfo(port, 0, URL_INFO_URL, &type, buf.data(), &size);
         EXPECT_EQ(size, 0u);
         return rc;
     }},
    {"URL without length", Device, R"({"url":"noLength"})", GC_ERR_SUCCESS,
     [](SimFault& t) {
         std::string url;
         PORT_HANDLE port = t.CameraPort();
         const GC_ERROR rc = QueryText(
             [&](INFO_DATATYPE* ty, void* b, size_t* s) {
                 return t.p->GCGetPortURLInfo(port, 0, URL_INFO_URL, ty, b, s);
             },
             &url);
         // A GenICam local URL has the form name;address;length. Finding no second ';' shows the
         // length field is absent.
         EXPECT_EQ(url.find(';', url.find(';') + 1), std::string::npos) << url;
         return rc;
     }},
    {"no version information", Device, R"({"noVersionInfo":true})", GC_ERR_NOT_AVAILABLE,
     [](SimFault& t) {
         size_t size = 0;
         return t.UrlQuery(URL_INFO_FILE_VER_SUBMINOR, &size);
     }},
    {"no hash information", Device, R"({"noHashInfo":true})", GC_ERR_NOT_AVAILABLE,
     [](SimFault& t) {
         size_t size = 0;
         return t.UrlQuery(URL_INFO_FILE_SHA1_HASH, &size);
     }},
    {"read timeout at an address", Device, R"({"readTimeoutAt":4112})", GC_ERR_TIMEOUT,
     [](SimFault& t) {
         // 4112 is 0x1010. The neighbouring address 0x1014 still reads, so the timeout hits only
         // the configured address.
         EXPECT_EQ(t.Read(0x1014), GC_ERR_SUCCESS);
         return t.Read(0x1010);
     }},
    {"read error at an address", Device, R"({"readErrorAt":4112})", GC_ERR_IO,
     [](SimFault& t) { return t.Read(0x1010); }},
    {"write timeout at an address", Device, R"({"writeTimeoutAt":4144})", GC_ERR_TIMEOUT,
     [](SimFault& t) {
         uint32_t v = 1;
         size_t n = 4;
         // writeTimeoutAt 4144 is 0x1030, the address written here.
         return t.p->GCWritePort(t.CameraPort(), 0x1030, &v, &n);
     }},
    {"write error at an address", Device, R"({"writeErrorAt":4144})", GC_ERR_IO,
     [](SimFault& t) {
         uint32_t v = 1;
         size_t n = 4;
         return t.p->GCWritePort(t.CameraPort(), 0x1030, &v, &n);
     }},
    {"transfers fail after N", Device, R"({"failAfterTransfers":2,"transferError":"TIMEOUT"})",
     GC_ERR_TIMEOUT,
     [](SimFault& t) {
         PORT_HANDLE port = t.CameraPort();
         uint32_t v = 0;
         size_t n = 4;
         // With failAfterTransfers 2, these two reads still succeed and the third returns the
         // configured TIMEOUT.
         EXPECT_EQ(t.p->GCReadPort(port, 0x1010, &v, &n), GC_ERR_SUCCESS);
         EXPECT_EQ(t.p->GCReadPort(port, 0x1010, &v, &n), GC_ERR_SUCCESS);
         return t.p->GCReadPort(port, 0x1010, &v, &n);
     }},
    {"device display name of 10,000 bytes", Device, R"({"hugeString":true})", GC_ERR_SUCCESS,
     [](SimFault& t) {
         size_t size = 0;
         INFO_DATATYPE type = 0;
         const GC_ERROR rc = t.p->IFGetDeviceInfo(t.OpenInterface(0), "CXP0-Dev0",
                                                  DEVICE_INFO_DISPLAYNAME, &type, nullptr, &size);
         EXPECT_EQ(size, 10000u);
         return rc;
     }},
    {"DeviceReset fails", Device, R"({"reset":"fails"})", GC_ERR_IO,
     [](SimFault& t) {
         uint32_t one = 1;
         size_t n = 4;
         const GC_ERROR rc = t.p->GCWritePort(t.CameraPort(), 0x0200, &one, &n);
         int32_t up = 0;
         // The reset write fails with IO, and the camera staying up shows no reset took place.
         EXPECT_EQ(t.p->IsDeviceUp(0, 0, &up), GC_ERR_SUCCESS);
         EXPECT_EQ(up, 1);
         return rc;
     }},
    {"camera never comes back", Device, R"({"reset":"neverReturns"})", GC_ERR_NOT_AVAILABLE,
     [](SimFault& t) {
         // Downtime is 10 ms, and the probe sleeps 60 ms, well past it. With neverReturns, opening
         // must still give GC_ERR_NOT_AVAILABLE.
         EXPECT_EQ(t.p->SetResetDowntime(0, 0, 10), GC_ERR_SUCCESS);
         DEV_HANDLE dev = t.OpenDevice(0, 0);
         uint32_t one = 1;
         size_t n = 4;
         EXPECT_EQ(t.p->GCWritePort(t.Port(dev), 0x0200, &one, &n), GC_ERR_SUCCESS);
         EXPECT_EQ(t.p->DevClose(dev), GC_ERR_SUCCESS);
         std::this_thread::sleep_for(std::chrono::milliseconds(60));
         DEV_HANDLE d = nullptr;
         return t.p->IFOpenDevice(t.OpenInterface(0), "CXP0-Dev0", DEVICE_ACCESS_EXCLUSIVE, &d);
     }},
    {"file open fails", Device, R"({"fileOpen":true})", GC_ERR_SUCCESS,
     [](SimFault& t) {
         PORT_HANDLE port = t.CameraPort();
         // 0x3008 is the open mode. FileOp 0 opens the file, and status 1 is the failure value
         // that FirmwareTest.cpp calls StatusFailure.
         t.WriteU32(port, 0x3008, 1);
         EXPECT_EQ(t.FileOp(port, 0), 1u);
         return GC_ERR_SUCCESS;
     }},
    {"file write fails", Device, R"({"fileWrite":true})", GC_ERR_SUCCESS,
     [](SimFault& t) {
         PORT_HANDLE port = t.CameraPort();
         t.WriteU32(port, 0x3008, 1);
         EXPECT_EQ(t.FileOp(port, 0), 0u);
         // Length 4 at 0x3010, then operation 3, a write, fails. 0x3018 reports 0 bytes written.
         t.WriteU32(port, 0x3010, 4);
         EXPECT_EQ(t.FileOp(port, 3), 1u);
         EXPECT_EQ(t.ReadU32(port, 0x3018), 0u);
         return GC_ERR_SUCCESS;
     }},
    {"file close fails", Device, R"({"fileClose":true})", GC_ERR_SUCCESS,
     [](SimFault& t) {
         PORT_HANDLE port = t.CameraPort();
         t.WriteU32(port, 0x3008, 1);
         EXPECT_EQ(t.FileOp(port, 0), 0u);
         // The open succeeds (status 0), and only operation 1, the close, reports failure.
         EXPECT_EQ(t.FileOp(port, 1), 1u);
         return GC_ERR_SUCCESS;
     }},
};

TEST_F(SimFault, EachFaultGivesThePromisedError) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh producer with the built-in scenario, so faults from earlier rows
        // never carry over.
        Stop();
        Start(nullptr);
        cameraPort = nullptr;
        GC_ERROR set = c.level == System      ? p->SetSystemFaults(c.json)
                       : c.level == Interface ? p->SetInterfaceFaults(0, c.json)
                                              : p->SetDeviceFaults(0, 0, c.json);
        // ASSERT_EQ returns from the whole test, so a rejected fault string stops the remaining
        // cases too.
        ASSERT_EQ(set, GC_ERR_SUCCESS);
        EXPECT_EQ(c.probe(*this), c.expected);
    }
}

TEST_F(SimFault, ModuleOpeningFaultsFromTheScenario) {
    Stop();
    // A separate Producer is driven directly, so the faults come from the scenario's "faults"
    // object rather than a setter.
    Producer prod;
    ASSERT_EQ(prod.SetScenario(R"({"faults":{"initLib":"IO"},"interfaces":[]})", nullptr),
              GC_ERR_SUCCESS);
    EXPECT_EQ(prod.GCInitLib(), GC_ERR_IO);
    // A failed GCInitLib can be followed by a new scenario and a successful init.
    ASSERT_EQ(prod.SetScenario(R"({"faults":{"tlOpen":"ACCESS_DENIED"},"interfaces":[]})", nullptr),
              GC_ERR_SUCCESS);
    ASSERT_EQ(prod.GCInitLib(), GC_ERR_SUCCESS);
    TL_HANDLE h = nullptr;
    EXPECT_EQ(prod.TLOpen(&h), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(prod.GCCloseLib(), GC_ERR_SUCCESS);
    // An unknown device key such as "bogus" makes the whole scenario invalid.
    EXPECT_EQ(prod.SetScenario(R"({"interfaces":[{"devices":[{"bogus":1}]}]})", nullptr),
              GC_ERR_INVALID_PARAMETER);
}

TEST(SimPartialProducer, ExportsOnlySomeEntryPoints) {
    // The partial build exports only some entry points. The missing ones stay null, while init and
    // close still work.
    Producer prod(zemtest::SimPartialPath());
    ASSERT_TRUE(prod.Loaded());
    EXPECT_NE(prod.GCInitLib, nullptr);
    EXPECT_NE(prod.IFOpenDevice, nullptr);
    EXPECT_EQ(prod.GCGetPortURLInfo, nullptr);
    EXPECT_EQ(prod.DSClose, nullptr);
    EXPECT_EQ(prod.GCRegisterEvent, nullptr);
    ASSERT_EQ(prod.GCInitLib(), GC_ERR_SUCCESS);
    EXPECT_EQ(prod.GCCloseLib(), GC_ERR_SUCCESS);
}

} // namespace
} // namespace simtest
