// Interfaces over the simulated producer: opening and its refusals, the device list and
// the device information, closing with and without the transport.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "InterfaceImpl.h"
#include "TransportImpl.h"
#include "ZemCam/Interface.h"
#include "ZemCam/Transport.h"
#include "support.h"

using namespace ZemCam;
using namespace transport_test;

namespace {

// An open transport on the simulated producer with its interface list read.
class TransportInterface : public SimTransportTest {
protected:
    // The reset frees the old transport, with any interfaces it holds, before the new one opens.
    // An ASSERT failing here returns only from this helper, so the calling test body keeps running
    // after it.
    void Open(bool updateList = true) {
        transport.reset(); // one system module at a time
        Result result = UnknownError;
        transport = std::make_unique<Transport>(SimPath().c_str(), &result);
        ASSERT_EQ(result, OK);
        if (updateList) {
            ASSERT_EQ(transport->UpdateInterfaceList(5000, nullptr), OK);
        }
    }

    // Destroyed with the fixture, which happens after the interfaces local to a test body are
    // gone.
    std::unique_ptr<Transport> transport;
};

// Every case must leave the interface unopened and without a parent, but with its index kept and
// the transport's slot for that index free. A later UpdateDeviceList must then answer NotOpened.
// In the null-parent case the log line differs because there is no parent to give the index to. In
// the last case the producer reports success but returns no handle; the interface turns this into
// IOError and logs the producer's SUCCESS.
TEST_F(TransportInterface, OpenFailures) {
    struct Case {
        const char* name;
        bool nullParent;
        bool updateList;
        int index;
        const char* faults; // of interface 0
        Result result;
        std::string line; // at Error
    };
    const Case cases[] = {
        {"null parent", true, true, 3, "{}", InvalidArgs,
         "Interface Open(3) fail -- invalid parent"},
        {"list never updated", false, false, 0, "{}", InvalidArgs,
         "Interface #0 open fail -- invalid index"},
        {"index beyond the list", false, true, 2, "{}", InvalidArgs,
         "Interface #2 open fail -- invalid index"},
        {"negative index", false, true, -1, "{}", InvalidArgs,
         "Interface #-1 open fail -- invalid index"},
        {"no handle from the producer", false, true, 0, R"({"openInterfaceNullHandle": true})",
         IOError, "Interface #0 open fail -- SUCCESS"},
    };
    // The transport is reopened for each case, so one case's faults and list-update choice do not
    // carry into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.updateList);
        ASSERT_EQ(sim.SetInterfaceFaults(0, c.faults), 0);
        LogCapture log(Debug);
        Result result = OK;
        // `result` starts as OK, so a constructor that failed without writing it would fail the
        // comparison.
        Interface iface(c.nullParent ? nullptr : transport.get(), c.index, &result);
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(log.Has(Error, c.line)) << log.Text();
        EXPECT_FALSE(iface.IsOpened());
        EXPECT_EQ(iface.GetParent(), nullptr);
        EXPECT_EQ(iface.GetIndex(), c.index);
        // For -1 and 2 this asks the registry about an index outside the list. The answer must be
        // false, not a crash.
        EXPECT_FALSE(transport->GetImpl()->IsChildOpened(c.index));
        EXPECT_EQ(iface.UpdateDeviceList(5000, nullptr), NotOpened);
    }
}

// A second Interface on an index that is still open is refused with StillOpened. Destroying the
// refused object at the end of the block must not close the first one. After `first.Close()` the
// same index opens again.
TEST_F(TransportInterface, SecondOpenOfAnIndexWaitsForTheFirstToClose) {
    Open();
    LogCapture log(Error);
    Result result = UnknownError;
    Interface first(transport.get(), 1, &result);
    ASSERT_EQ(result, OK);
    EXPECT_EQ(first.GetParent(), transport.get());
    // These identifiers come from the simulated producer's built-in scenario for connector B.
    EXPECT_STREQ(first.GetID(), "CXP1");
    EXPECT_STREQ(first.GetDisplayName(), "ZemSim CoaXPress grabber, connector B");
    EXPECT_STREQ(first.GetTLType(), "CXP");
    {
        Interface second(transport.get(), 1, &result);
        EXPECT_EQ(result, StillOpened);
        EXPECT_TRUE(log.Has(Error, "Interface #1 open fail -- still opened"));
    }
    EXPECT_TRUE(first.IsOpened()) << "the refused one does not close the first";
    first.Close();
    Interface third(transport.get(), 1, &result);
    EXPECT_EQ(result, OK);
}

TEST_F(TransportInterface, DeviceListAndInformation) {
    Open();
    LogCapture log(Debug);
    Result result = UnknownError;
    Interface iface(transport.get(), 0, &result);
    ASSERT_EQ(result, OK);
    EXPECT_TRUE(log.Has(Info, "Interface #0 open OK"));
    // Opening does not read the devices; the count stays 0 and the lookups stay empty until
    // UpdateDeviceList runs.
    EXPECT_EQ(iface.GetNumDevices(), 0) << "the list is not read when opening";
    EXPECT_STREQ(iface.GetDeviceID(0), "");

    bool changed = false;
    ASSERT_EQ(iface.UpdateDeviceList(5000, &changed), OK);
    // The first read of the list counts as a change from the empty list and yields two devices.
    EXPECT_TRUE(changed);
    EXPECT_EQ(iface.GetNumDevices(), 2);
    EXPECT_TRUE(log.Has(Info, "Interface #0 UpdateChildren timeout=5000"));
    EXPECT_TRUE(log.Has(Info, "IFUpdateDeviceList num=2"));
    EXPECT_TRUE(log.Has(Info, "Interface #0 UpdateChildren OK -- chagned=1 devices=2"));

    EXPECT_STREQ(iface.GetDeviceID(0), "CXP0-Dev0");
    EXPECT_STREQ(iface.GetDeviceVendorName(0), "Zemtec");
    EXPECT_STREQ(iface.GetDeviceModelName(0), "ZC-2040M");
    EXPECT_STREQ(iface.GetDeviceTLType(0), "CXP");
    EXPECT_STREQ(iface.GetDeviceDisplayName(0), "Zemtec ZC-2040M (ZC2040-0001)");
    EXPECT_STREQ(iface.GetDeviceUserDefinedName(0), "line-left");
    EXPECT_STREQ(iface.GetDeviceSerialNumber(0), "ZC2040-0001");
    EXPECT_STREQ(iface.GetDeviceVersion(0), "1.0.0");
    EXPECT_EQ(iface.GetDeviceAccessStatus(0), AccessStatus::ReadWrite);
    EXPECT_EQ(iface.GetDeviceTimestampFrequency(0), 1000000000u);
    EXPECT_STREQ(iface.GetDeviceID(1), "CXP0-Dev1");
    // Device 1 of the scenario reports NoAccess; the test calls it an empty slot.
    EXPECT_EQ(iface.GetDeviceAccessStatus(1), AccessStatus::NoAccess) << "an empty slot";

    // -1 and 2 fall outside the two devices. Each getter returns its empty value (an empty string,
    // Unknown, 0) and logs the index at Error.
    for (int index : {-1, 2}) {
        EXPECT_STREQ(iface.GetDeviceID(index), "");
        EXPECT_EQ(iface.GetDeviceAccessStatus(index), AccessStatus::Unknown);
        EXPECT_EQ(iface.GetDeviceTimestampFrequency(index), 0u);
        EXPECT_TRUE(log.Has(Error, "Interface #0 get Device #" + std::to_string(index) +
                                       " info fail -- invalid index"));
    }

    // Nothing changed: the count stays and no new count line is written.
    ASSERT_EQ(iface.UpdateDeviceList(-1, &changed), OK);
    EXPECT_FALSE(changed);
    EXPECT_TRUE(log.Has(Info, "Interface #0 UpdateChildren OK -- chagned=0 devices=2"));
    // A timeout of -1 is passed through and logged as given.
    EXPECT_TRUE(log.Has(Info, "Interface #0 UpdateChildren timeout=-1"));
    // The count line appears once in the whole capture, from the first update, so the unchanged
    // list was not counted again.
    EXPECT_EQ(log.Count("IFUpdateDeviceList num="), 1);
}

// Each case first reads the list cleanly (2 devices), then sets its fault and updates again. A
// failing update returns IOError, leaves `changed` false and keeps the count at 2. A reported
// change counts again and still gets 2. A count that cannot be read still returns OK, but stores
// 0.
TEST_F(TransportInterface, DeviceListFailures) {
    struct Case {
        const char* name;
        const char* faults;
        Result result;
        bool changed;
        int count;
        std::string line; // at Info
    };
    const Case cases[] = {
        {"update fails", R"({"updateList": "TIMEOUT"})", IOError, false, 2,
         "Interface #0 UpdateChildren fail -- TIMEOUT"},
        {"producer reports a change", R"({"listChanged": true})", OK, true, 2,
         "Interface #0 UpdateChildren OK -- chagned=1 devices=2"},
        {"count cannot be read", R"({"numChildren": "IO"})", OK, false, 0,
         "IFUpdateDeviceList num=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        Result result = UnknownError;
        Interface iface(transport.get(), 0, &result);
        ASSERT_EQ(result, OK);
        ASSERT_EQ(iface.UpdateDeviceList(5000, nullptr), OK);
        ASSERT_EQ(sim.SetInterfaceFaults(0, c.faults), 0);
        LogCapture log(Info);
        // `changed` starts opposite to the expected value, which proves the call wrote it.
        bool changed = !c.changed;
        EXPECT_EQ(iface.UpdateDeviceList(5000, &changed), c.result);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(iface.GetNumDevices(), c.count);
        EXPECT_TRUE(log.Has(Info, c.line)) << log.Text();
    }
}

// Device 1's lookup, made while the childIdIndex fault is set, stays empty after the fault is
// cleared. GetChildInfo with false as its second argument goes to the producer again. Only an
// update that reports a change fills the cached entry anew.
TEST_F(TransportInterface, UnreadableDeviceStaysEmptyUntilTheListChanges) {
    Open();
    Result result = UnknownError;
    Interface iface(transport.get(), 0, &result);
    ASSERT_EQ(result, OK);
    ASSERT_EQ(iface.UpdateDeviceList(5000, nullptr), OK);
    ASSERT_EQ(sim.SetInterfaceFaults(0, R"({"childIdIndex": 1})"), 0);
    EXPECT_STREQ(iface.GetDeviceID(1), "");
    EXPECT_STREQ(iface.GetDeviceID(0), "CXP0-Dev0");
    ASSERT_EQ(sim.SetInterfaceFaults(0, "{}"), 0);
    EXPECT_STREQ(iface.GetDeviceID(1), "") << "a failed lookup is not retried";
    EXPECT_STREQ(iface.GetImpl()->GetChildInfo(1, false).id.c_str(), "CXP0-Dev1")
        << "unless the cache is bypassed";

    ASSERT_EQ(sim.SetInterfaceFaults(0, R"({"childIdIndex": 1})"), 0);
    // With the fault back, the bypassing read reports not valid. The later "CXP0-Dev1" can
    // therefore only come from the changed-list update.
    EXPECT_FALSE(iface.GetImpl()->GetChildInfo(1, false).valid);
    ASSERT_EQ(sim.SetInterfaceFaults(0, R"({"listChanged": true})"), 0);
    ASSERT_EQ(iface.UpdateDeviceList(5000, nullptr), OK);
    EXPECT_STREQ(iface.GetDeviceID(1), "CXP0-Dev1");
}

// An IFClose error is logged as a warning, but the interface still ends closed, without a parent
// and with its slot free. The second Close adds nothing: the count of 2 is the close line plus the
// warning, which contains the same words. The index and the copied ID stay after closing, and
// UpdateDeviceList then answers NotOpened and sets `changed` false.
TEST_F(TransportInterface, CloseSurvivesAFailingIFClose) {
    Open();
    LogCapture log(Debug);
    Result result = UnknownError;
    Interface iface(transport.get(), 0, &result);
    ASSERT_EQ(result, OK);
    ASSERT_EQ(sim.SetInterfaceFaults(0, R"({"ifClose": "IO"})"), 0);
    iface.Close();
    EXPECT_FALSE(iface.IsOpened());
    EXPECT_EQ(iface.GetParent(), nullptr);
    EXPECT_FALSE(transport->GetImpl()->IsChildOpened(0));
    EXPECT_TRUE(log.Has(Info, "Interface #0 close"));
    EXPECT_TRUE(log.Has(Warning, "Interface #0 close fail -- IO"));
    iface.Close();
    EXPECT_EQ(log.Count("Interface #0 close"), 2) << "one close line and one warning";
    EXPECT_EQ(iface.GetIndex(), 0);
    EXPECT_STREQ(iface.GetID(), "CXP0") << "closing keeps the copied information";

    bool changed = true;
    EXPECT_EQ(iface.UpdateDeviceList(5000, &changed), NotOpened);
    EXPECT_FALSE(changed);
    EXPECT_TRUE(log.Has(Info, "Interface #0 UpdateChildren fail -- not opened"));
}

// Closing the transport closes both interfaces, logs each close and frees their slots. The stored
// count of 2 survives, but device lookups on the closed interface come back empty.
TEST_F(TransportInterface, ClosingTheTransportClosesItsInterfaces) {
    Open();
    Result result = UnknownError;
    Interface a(transport.get(), 0, &result);
    ASSERT_EQ(result, OK);
    Interface b(transport.get(), 1, &result);
    ASSERT_EQ(result, OK);
    ASSERT_EQ(a.UpdateDeviceList(5000, nullptr), OK);
    LogCapture log(Info);
    transport->Close();
    for (Interface* iface : {&a, &b}) {
        EXPECT_FALSE(iface->IsOpened());
        EXPECT_EQ(iface->GetParent(), nullptr);
        EXPECT_FALSE(transport->GetImpl()->IsChildOpened(iface->GetIndex()));
    }
    EXPECT_TRUE(log.Has(Info, "Interface #0 close"));
    EXPECT_TRUE(log.Has(Info, "Interface #1 close"));
    EXPECT_EQ(a.GetNumDevices(), 2) << "closing keeps the stored count";
    EXPECT_STREQ(a.GetDeviceID(0), "") << "but a closed interface has nothing to tell";
}

// The interface is made with new so it can outlive the transport. Resetting the transport closes
// it, and the later calls, the Close and the delete must all run after the transport is freed.
TEST_F(TransportInterface, DeletingTheTransportFirstIsSafe) {
    Open();
    Result result = UnknownError;
    auto* iface = new Interface(transport.get(), 0, &result);
    ASSERT_EQ(result, OK);
    ASSERT_EQ(iface->UpdateDeviceList(5000, nullptr), OK);
    transport.reset();
    EXPECT_FALSE(iface->IsOpened());
    EXPECT_EQ(iface->UpdateDeviceList(5000, nullptr), NotOpened);
    EXPECT_STREQ(iface->GetDeviceID(0), "");
    iface->Close();
    delete iface; // must not reach the deleted transport (AddressSanitizer tells)
}

} // namespace
