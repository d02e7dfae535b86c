// Opening and closing devices over the simulated producer, the refusals of opening, and
// the register port: raw transfers, their failures and the port GenApi reads through.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "DeviceImpl.h"
#include "GenApi/GenApi.h"
#include "InterfaceImpl.h"
#include "support.h"

using namespace ZemCam;
using namespace device_test;

namespace {

using DeviceOpen = SimDeviceTest;

// Opens camera 0 of the built-in scenario and checks that its identity matches the interface's
// list. A second Device on the same index must be refused, Close must happen once however often it
// is called, and the index must open again afterwards.
TEST_F(DeviceOpen, OpenCloseAndReopen) {
    DeviceTree tree(sim, nullptr); // the built-in scenario
    ASSERT_TRUE(tree.Ok());
    // Captures the log from here on, so the open's Info line and the refusal's Error line can be
    // checked.
    LogCapture log(Debug);

    Result result = UnknownError;
    // The result starts as UnknownError, so an Open that never writes it cannot pass as OK.
    auto device = tree.Open(0, true, &result);
    ASSERT_EQ(result, OK) << log.Text();
    EXPECT_TRUE(device->IsOpened());
    EXPECT_EQ(device->GetParent(), tree.Iface());
    EXPECT_EQ(device->GetIndex(), 0);
    EXPECT_STREQ(device->GetID(), "CXP0-Dev0");
    EXPECT_STREQ(device->GetVendorName(), "Zemtec");
    EXPECT_STREQ(device->GetModelName(), "ZC-2040M");
    EXPECT_STREQ(device->GetSerialNumber(), "ZC2040-0001");
    EXPECT_STREQ(device->GetUserDefinedName(), "line-left");
    // The device's ID and access status must be the interface's entries for index 0.
    EXPECT_STREQ(device->GetID(), tree.Iface()->GetDeviceID(0));
    EXPECT_EQ(device->GetAccessStatus(), tree.Iface()->GetDeviceAccessStatus(0));
    EXPECT_GT(device->GetNumFeatures(), 0);
    EXPECT_TRUE(log.Has(Info, "Device #0:0 open OK")) << log.Text();
    EXPECT_TRUE(tree.Iface()->GetImpl()->IsChildOpened(0));
    ASSERT_NE(device->GetImpl()->GetNodeMap(), nullptr);

    // A second Device of the same index is refused before any producer call.
    const uint64_t opens = sim.Counters().opens;
    Device second(tree.Iface(), 0, &result);
    EXPECT_EQ(result, StillOpened);
    EXPECT_FALSE(second.IsOpened());
    // A refused Device has no parent.
    EXPECT_EQ(second.GetParent(), nullptr);
    EXPECT_EQ(sim.Counters().opens, opens);
    EXPECT_TRUE(log.Has(Error, "Device #0:0 open fail -- still opened"));
    EXPECT_TRUE(device->IsOpened());

    device->Close();
    EXPECT_FALSE(device->IsOpened());
    EXPECT_EQ(device->GetParent(), nullptr);
    EXPECT_EQ(device->GetNumFeatures(), 0);
    // A closed device still hands out a feature at index 0, only an invalid one.
    EXPECT_FALSE(device->GetFeature(0)->IsValid());
    EXPECT_STREQ(device->GetModelName(), "ZC-2040M"); // information stays
    EXPECT_FALSE(tree.Iface()->GetImpl()->IsChildOpened(0));
    // The node map outlives Close; its port now refuses.
    ASSERT_NE(device->GetImpl()->GetNodeMap(), nullptr);
    // Second Close: the count below stays at one close line, so it does nothing.
    device->Close();
    EXPECT_EQ(log.Count("Device #0:0 close"), 1);

    // Works because Close cleared the interface's child slot for index 0.
    auto again = tree.Open(0, true, &result);
    EXPECT_EQ(result, OK);
    EXPECT_TRUE(again->IsOpened());
}

// Closing the interface closes the device it opened. The Device object stays alive and answers
// queries, while transfers report NotOpened.
TEST_F(DeviceOpen, InterfaceAndTransportCloseTheirDevices) {
    DeviceTree tree(sim, nullptr);
    ASSERT_TRUE(tree.Ok());
    Result result = UnknownError;
    auto device = tree.Open(0, true, &result);
    ASSERT_EQ(result, OK);
    // Looked up while open, so the device holds valid features at the moment the interface closes
    // it.
    Feature* width = device->GetFeature(device->GetFeatureIndex("Width"));
    ASSERT_TRUE(width->IsValid());

    tree.Iface()->Close();
    EXPECT_FALSE(device->IsOpened());
    EXPECT_EQ(device->GetParent(), nullptr);
    EXPECT_EQ(device->GetNumFeatures(), 0);
    long v = 0;
    EXPECT_EQ(device->Read(0, &v, 4), NotOpened);
    // Deleting a closed device touches neither the interface nor the producer.
    device.reset();
}

// The tree is destroyed at the end of the block while the Device lives on, and the device then
// finds itself closed. The Close and reset after it run with the tree gone.
TEST_F(DeviceOpen, DeviceOutlivesTransport) {
    Result result = UnknownError;
    std::unique_ptr<Device> device;
    {
        DeviceTree tree(sim, nullptr);
        ASSERT_TRUE(tree.Ok());
        device = tree.Open(0, true, &result);
        ASSERT_EQ(result, OK);
    }
    EXPECT_FALSE(device->IsOpened());
    device->Close();
    device.reset();
}

// Each case builds a one-camera scenario with the given camera faults and constructs a Device. It
// checks the result and the Error line, and that the device is left unopened, parentless and
// featureless. It also checks that the interface does not mark the index opened.
TEST_F(DeviceOpen, OpenRefusals) {
    struct Case {
        const char* name;
        // True: the Device is constructed with a null interface.
        bool nullParent;
        int index;
        // A JSON object placed after "faults": in the camera's object.
        const char* faults; // of the camera
        Result result;
        LogLevel level;
        std::string line;
    };
    // Producer errors map onto results: RESOURCE_IN_USE becomes StillOpened, IO and any other code
    // such as BUSY become IOError. A success with no handle is also IOError and is logged as
    // ERROR.
    const Case cases[] = {
        {"null parent", true, 3, "{}", InvalidArgs, Error, "Device Open(3) fail -- invalid parent"},
        {"index beyond the list", false, 5, "{}", InvalidArgs, Error,
         "Device #0:5 open fail -- invalid index"},
        {"negative index", false, -1, "{}", InvalidArgs, Error,
         "Device #0:-1 open fail -- invalid index"},
        {"access denied", false, 0, R"({"openDevice": "ACCESS_DENIED"})", AccessDenied, Error,
         "Device #0:0 open fail -- ACCESS_DENIED"},
        {"in use elsewhere", false, 0, R"({"openDevice": "RESOURCE_IN_USE"})", StillOpened, Error,
         "Device #0:0 open fail -- RESOURCE_IN_USE"},
        {"i/o error", false, 0, R"({"openDevice": "IO"})", IOError, Error,
         "Device #0:0 open fail -- IO"},
        {"other error", false, 0, R"({"openDevice": "BUSY"})", IOError, Error,
         "Device #0:0 open fail -- BUSY"},
        {"success without a handle", false, 0, R"({"openDeviceNullHandle": true})", IOError, Error,
         "Device #0:0 open fail -- ERROR"},
        {"no port", false, 0, R"({"getPort": "IO"})", IOError, Error,
         "Device #0:0 open fail -- cannot get port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For "{}" the camera object ends with "faults": {}.
        const std::string scenario = OneCamera(std::string("\"faults\": ") + c.faults);
        DeviceTree tree(sim, scenario.c_str());
        ASSERT_TRUE(tree.Ok());
        LogCapture log(Debug);
        Result result = OK;
        Device device(c.nullParent ? nullptr : tree.Iface(), c.index, &result);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(log.Has(c.level, c.line)) << log.Text();
        EXPECT_FALSE(device.IsOpened());
        EXPECT_EQ(device.GetParent(), nullptr);
        EXPECT_EQ(device.GetNumFeatures(), 0);
        EXPECT_FALSE(tree.Iface()->GetImpl()->IsChildOpened(c.index));
        // With a null parent or a bad index, the ID and vendor stay empty. Index 0 still gets
        // "Cam0" from the scenario although the open failed.
        if (c.nullParent || c.index != 0) {
            EXPECT_STREQ(device.GetID(), "");
            EXPECT_STREQ(device.GetVendorName(), "");
        } else {
            EXPECT_STREQ(device.GetID(), "Cam0");
        }

        // Whatever was opened was closed again: the camera opens once the fault is gone.
        ASSERT_EQ(sim.SetDeviceFaults(0, 0, "{}"), 0);
        // Close on a Device that never opened must be harmless.
        device.Close();
        auto reopened = tree.Open(0, true, &result);
        EXPECT_EQ(result, OK) << log.Text();
    }
}

// Two threads opening the same camera: exactly one gets it.
TEST_F(DeviceOpen, ConcurrentOpensOfOneIndex) {
    DeviceTree tree(sim, nullptr);
    ASSERT_TRUE(tree.Ok());
    Result results[2] = {UnknownError, UnknownError};
    std::unique_ptr<Device> devices[2];
    // Races the main thread's Open of the same index.
    std::thread other([&] { devices[1] = tree.Open(0, true, &results[1]); });
    devices[0] = tree.Open(0, true, &results[0]);
    other.join();
    // One OK and one StillOpened: the loser must get StillOpened, not some other failure.
    EXPECT_EQ((results[0] == OK) + (results[1] == OK), 1);
    EXPECT_EQ((results[0] == StillOpened) + (results[1] == StillOpened), 1);
}

// The interface closes its device while another thread uses the device's port: the
// transfers end with NotOpened, and neither side waits on the other for good.
TEST_F(DeviceOpen, InterfaceClosesWhileTransfersRun) {
    DeviceTree tree(sim, nullptr);
    ASSERT_TRUE(tree.Ok());
    Result result = UnknownError;
    auto device = tree.Open(0, true, &result);
    ASSERT_EQ(result, OK);
    std::atomic<int> transfers{0};
    std::atomic<bool> finished{false};
    std::thread user([&] {
        char buffer[32];
        // Reads until one fails; after the interface closes the device, that failure ends the
        // loop.
        while (device->Read(0x0, buffer, sizeof(buffer)) == OK) {
            ++transfers;
        }
        finished = true;
    });
    // Waits for 50 successful transfers. `finished` stops the wait if the reads fail early, in
    // which case the count check below fails.
    while (transfers < 50 && !finished) {
        std::this_thread::yield();
    }
    tree.Iface()->Close();
    // Returns only once a Read in the user thread has failed after the close.
    user.join();
    EXPECT_GE(transfers, 50);
    EXPECT_FALSE(device->IsOpened());
}

// Register transfers and their failures, raw and through the port GenApi uses.
class DevicePort : public OpenCameraTest {
protected:
    // Puts back the zero access wait that PacedTransfers sets, before the base fixture closes the
    // device.
    void TearDown() override {
        SetAccessWait(0);
        OpenCameraTest::TearDown();
    }
};

TEST_F(DevicePort, ReadAndWrite) {
    // 33 zeroed bytes: a 32-byte read leaves the terminator at index 32.
    char vendor[33] = {};
    EXPECT_EQ(device->Read(0x0, vendor, 32), OK);
    EXPECT_STREQ(vendor, "Zemtec");

    char name[16] = "renamed";
    // Writes 16 bytes at 0xE0 and reads them back.
    EXPECT_EQ(device->Write(0xE0, name, 16), OK);
    char back[16] = {};
    EXPECT_EQ(device->Read(0xE0, back, 16), OK);
    EXPECT_STREQ(back, "renamed");

    // A null buffer or a negative size is refused as InvalidArgs.
    EXPECT_EQ(device->Read(0x0, nullptr, 4), InvalidArgs);
    EXPECT_EQ(device->Read(0x0, vendor, -1), InvalidArgs);
}

TEST_F(DevicePort, TransferFailures) {
    // Timeouts at 0x10000 (65536) and I/O errors at 0x20000 (131072), for reads and writes alike.
    ASSERT_EQ(sim.SetDeviceFaults(0, 0,
                                  R"({"readTimeoutAt": 65536, "writeTimeoutAt": 65536,)"
                                  R"( "readErrorAt": 131072, "writeErrorAt": 131072})"),
              0);
    LogCapture log(Debug);
    uint32_t v = 0;
    EXPECT_EQ(device->Read(0x10000, &v, 4), Timeout);
    EXPECT_TRUE(log.Has(Warning, "Device #0:0 Read fail addr=10000 size=4 -- timeout"))
        << log.Text();
    EXPECT_EQ(device->Write(0x10000, &v, 4), Timeout);
    EXPECT_TRUE(log.Has(Warning, "Device #0:0 Write fail addr=10000 size=4 -- timeout"));
    // An I/O fault becomes AccessError. The log prints address and size in hex: 20 bytes shows as
    // size=14.
    EXPECT_EQ(device->Read(0x20000, &v, 20), AccessError);
    EXPECT_TRUE(log.Has(Warning, "Device #0:0 Read fail addr=20000 size=14 -- IO"));
    EXPECT_EQ(device->Write(0x20000, &v, 4), AccessError);
    EXPECT_TRUE(log.Has(Warning, "Device #0:0 Write fail addr=20000 size=4 -- IO"));

    // After Close the refusals happen in the library: logged at Error rather than Warning, and the
    // producer's failure count stays put.
    const uint64_t failed = sim.Counters().failed;
    device->Close();
    EXPECT_EQ(device->Read(0x0, &v, 4), NotOpened);
    EXPECT_TRUE(log.Has(Error, "Device #0:0 Read fail -- port is not opened"));
    EXPECT_EQ(device->Write(0x0, &v, 4), NotOpened);
    EXPECT_TRUE(log.Has(Error, "Device #0:0 Write fail -- port is not opened"));
    EXPECT_EQ(sim.Counters().failed, failed); // no producer call
}

// The description's port node forwards to the device's port, which reports failures to
// GenApi as GenICam exceptions of the kind GenApi passes on.
TEST_F(DevicePort, PortExceptions) {
    ASSERT_EQ(sim.SetDeviceFaults(0, 0,
                                  R"({"readTimeoutAt": 65536, "writeTimeoutAt": 65536,)"
                                  R"( "readErrorAt": 131072, "writeErrorAt": 131072})"),
              0);
    GenApi::INodeMap* map = device->GetImpl()->GetNodeMap();
    ASSERT_NE(map, nullptr);
    // The description's "Device" node, used through GenApi's port interface.
    auto* port = dynamic_cast<GenApi::IPort*>(map->GetNode("Device"));
    ASSERT_NE(port, nullptr);
    struct Case {
        const char* name;
        bool write;
        int64_t address;
        std::string type;
        std::string description;
    };
    const Case cases[] = {
        {"read timeout", false, 0x10000, "TimeoutException", "Port read timeout"},
        {"read error", false, 0x20000, "AccessException", "Port read access error"},
        {"write timeout", true, 0x10000, "TimeoutException", "Port write timeout"},
        {"write error", true, 0x20000, "AccessException", "Port write access error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t buffer[4] = {};
        try {
            if (c.write) {
                port->Write(buffer, c.address, 4);
            } else {
                port->Read(buffer, c.address, 4);
            }
            ADD_FAILURE() << "no exception";
        } catch (const GenICam::GenericException& e) {
            EXPECT_EQ(e.GetExceptionType(), c.type);
            EXPECT_EQ(e.GetDescription(), c.description);
            // The exception is raised in DeviceImpl.cpp, that is, by the device's port.
            EXPECT_NE(std::string(e.GetSourceFileName()).find("DeviceImpl.cpp"), std::string::npos);
        }
    }
    uint8_t buffer[4] = {};
    // Address 0 is unaffected by the faults: the first 4 bytes of the vendor "Zemtec".
    port->Read(buffer, 0x0, 4);
    EXPECT_EQ(std::memcmp(buffer, "Zemt", 4), 0);

    // A closed device's port refuses every transfer, as an access error.
    device->Close();
    try {
        port->Read(buffer, 0x0, 4);
        ADD_FAILURE() << "no exception";
    } catch (const GenICam::GenericException& e) {
        // A closed port reports an access error, not a separate not-opened kind.
        EXPECT_EQ(e.GetDescription(), std::string("Port read access error"));
    }
}

TEST_F(DevicePort, PacedTransfers) {
    // The wait is per byte: 100 ms × 4 bytes = 400 ms.
    SetAccessWait(100); // 4 bytes: 400 ms
    uint32_t v = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(device->Read(0x0, &v, 4), OK);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Only a lower bound, since the transfer may take longer than its wait.
    EXPECT_GE(elapsed, std::chrono::milliseconds(400));
}

} // namespace
