// The transport over the simulated producer (and the fake one where only call counts
// tell): opening, system information, the interface list and its cache, closing.
#include <gtest/gtest.h>

#include <string>

#include "TransportImpl.h"
#include "ZemCam/Interface.h"
#include "ZemCam/Transport.h"
#include "support.h"
#include "tempdir.h"

using namespace ZemCam;
using namespace transport_test;

namespace {

// SimPath is read once per test, and the expected log lines below embed the same string, so they
// match the path the transport was opened with.
class TransportSim : public SimTransportTest {
protected:
    const std::string path = SimPath();
};

// Everything runs inside the inner block so that the close lines are written before the log is
// read.
TEST_F(TransportSim, OpensReadsTheSystemAndListsInterfaces) {
    LogCapture log(Debug);
    Result result = UnknownError;
    {
        Transport transport(path.c_str(), &result);
        ASSERT_EQ(result, OK);
        EXPECT_TRUE(transport.IsOpened());
        EXPECT_STREQ(transport.GetID(), "ZemSim");
        EXPECT_STREQ(transport.GetVendorName(), "Zemtec");
        EXPECT_STREQ(transport.GetModelName(), "ZemSim GenTL producer");
        EXPECT_STREQ(transport.GetVersion(), "1.0.0");
        EXPECT_STREQ(transport.GetTLType(), "CXP");
        EXPECT_STREQ(transport.GetName(), "zemsim.cti");
        EXPECT_NE(std::string(transport.GetPathname()).find("zemsim.cti"), std::string::npos);
        EXPECT_STREQ(transport.GetDisplayName(), "Zemtec ZemSim CoaXPress producer");
        EXPECT_EQ(transport.GetCharEncoding(), 0);
        EXPECT_EQ(transport.GetTLMajorVersion(), 1u);
        EXPECT_EQ(transport.GetTLMinorVersion(), 6u);

        // The constructor reads only the system information, so until UpdateInterfaceList runs the
        // count is 0 and any interface index reads as an empty string.
        EXPECT_EQ(transport.GetNumInterfaces(), 0) << "the list is not read when opening";
        EXPECT_STREQ(transport.GetInterfaceID(0), "");
        bool changed = false;
        ASSERT_EQ(transport.UpdateInterfaceList(5000, &changed), OK);
        // The list held after opening is empty, so the first update reports a change.
        EXPECT_TRUE(changed);
        EXPECT_EQ(transport.GetNumInterfaces(), 2);
        EXPECT_STREQ(transport.GetInterfaceID(0), "CXP0");
        EXPECT_STREQ(transport.GetInterfaceDisplayName(1), "ZemSim CoaXPress grabber, connector B");
        EXPECT_STREQ(transport.GetInterfaceTLType(1), "CXP");
        // Indices below 0 or at the count (2 here) read as empty strings instead of failing.
        EXPECT_STREQ(transport.GetInterfaceID(-1), "");
        EXPECT_STREQ(transport.GetInterfaceID(2), "");
    }
    // Each pair is a log level and a message. They must appear in this order, with other lines
    // allowed between them.
    const std::string expected[][2] = {
        {"Info", "TLProducer open " + path + ": 1"},
        {"Debug", "TLProducer InitLib err=0"},
        {"Debug", "TLProducer TLOpen err=0"},
        {"Info", "TransportLayer ID=ZemSim"},
        {"Debug", "UpdateInterfaceList err=0, changed=1"},
        {"Info", "UpdateInterfaceList num=2"},
        {"Debug", "Interface info #0: CXP0:ZemSim CoaXPress grabber, connector A:CXP"},
        {"Info", "Close TransportLayer: ZemSim"},
        {"Debug", "TLProducer CloseLib"},
        {"Debug", "TLProducer close"},
    };
    const std::string text = log.Text();
    size_t from = 0;
    for (const auto& line : expected) {
        // A line reads level, four empty fields and the quoted message, e.g.
        // Info,,,,"TransportLayer ID=ZemSim" followed by a newline.
        const std::string wanted = line[0] + ",,,,\"" + line[1] + "\"\n";
        const size_t at = text.find(wanted, from);
        EXPECT_NE(at, std::string::npos) << "missing or out of order: " << wanted << text;
        if (at != std::string::npos) {
            // The search resumes at the match, so a later line cannot be found earlier in the log.
            // A missing line leaves `from` where it was, so the remaining lines are still checked.
            from = at;
        }
    }
}

// Each case: a producer that cannot be used, the result, and the log line that says why.
TEST_F(TransportSim, OpenFailures) {
    zemtest::TempDir dir;
    // A text file with the .cti name cannot be loaded as a shared object, so the open fails before
    // any GenTL call.
    const std::string notShared = dir.Write("text.cti", "no ELF here\n");
    struct Case {
        const char* name;
        std::string path;
        const char* scenario; // for the simulated producer
        Result result;
        LogLevel level;
        std::string line;
        // CloseLib is only logged once InitLib has succeeded: 0 when loading or GCInitLib fails, 1
        // when TLOpen fails afterwards.
        int closeLibLines;
        // The producer's reason as the log gives it (start of the Debug line); "" = none,
        // as a missing entry point has no producer to ask.
        std::string cause;
    };
    const Case cases[] = {
        {"not a shared object", notShared, nullptr, InvalidFile, Info,
         "TLProducer open " + notShared + ": 0", 0, ""},
        {"missing file", dir.File("none.cti"), nullptr, InvalidFile, Info,
         "TLProducer open " + dir.File("none.cti") + ": 0", 0, ""},
        {"GCInitLib fails", path, R"({"faults": {"initLib": "IO"}, "interfaces": []})", IOError,
         Debug, "TLProducer InitLib err=-1010", 0, "GenTL GCInitLib failed: IO -- IO in GCInitLib"},
        {"TLOpen fails", path, R"({"faults": {"tlOpen": "ACCESS_DENIED"}, "interfaces": []})",
         IOError, Debug, "TLProducer TLOpen err=-1005", 1,
         "GenTL TLOpen failed: ACCESS_DENIED -- ACCESS_DENIED in TLOpen"},
        {"no TLOpen exported", PartialFakePath(), nullptr, IOError, Debug,
         "TLProducer TLOpen err=-1003", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets the simulator's scenario, a null one for cases that open another file, so
        // no fault from a previous case carries over.
        ASSERT_EQ(sim.SetScenario(c.scenario), 0);
        LogCapture log(Debug);
        Result result = OK;
        Transport transport(c.path.c_str(), &result);
        EXPECT_EQ(result, c.result);
        EXPECT_FALSE(transport.IsOpened());
        EXPECT_TRUE(log.Has(c.level, c.line)) << log.Text();
        EXPECT_EQ(log.Count("TLProducer CloseLib"), c.closeLibLines) << log.Text();
        if (c.cause.empty()) {
            EXPECT_EQ(log.Count("GenTL "), 0) << log.Text();
        } else {
            EXPECT_TRUE(log.HasStart(Debug, c.cause)) << log.Text();
        }
        // The close line is expected in every case, even when loading the file itself failed.
        EXPECT_TRUE(log.Has(Debug, "TLProducer close")) << "the file is unloaded";
        EXPECT_STREQ(transport.GetID(), "");
        EXPECT_STREQ(transport.GetDisplayName(), "");
        EXPECT_EQ(transport.GetTLMajorVersion(), 0u);
        bool changed = true;
        // A transport that failed to open refuses list updates with NotOpened and still writes
        // false to `changed`.
        EXPECT_EQ(transport.UpdateInterfaceList(5000, &changed), NotOpened);
        EXPECT_FALSE(changed);
        EXPECT_TRUE(log.Has(Debug, "UpdateInterfaceList : TL is not opened"));
        EXPECT_EQ(transport.GetNumInterfaces(), 0);
    }
}

// The fake without TLOpen gets past GCInitLib, so the failed open has to undo it with exactly one
// GCCloseLib.
TEST(TransportFake, ProducerWithoutTLOpenCallsCloseLibOnce) {
    FakeControl partial(PartialFakePath());
    ASSERT_TRUE(partial.Loaded());
    partial.Reset();
    Result result = OK;
    { Transport transport(PartialFakePath().c_str(), &result); }
    EXPECT_EQ(result, IOError);
    EXPECT_EQ(partial.Count("GCInitLib"), 1);
    EXPECT_EQ(partial.Count("GCCloseLib"), 1);
}

// When GCInitLib itself fails there is nothing to undo: TLOpen is never reached and GCCloseLib is
// not called.
TEST(TransportFake, GCInitLibFailingSkipsCloseLib) {
    FakeControl fake;
    ASSERT_TRUE(fake.Loaded());
    fake.Reset();
    fake.SetFail("GCInitLib", GenTL::GC_ERR_IO);
    Result result = OK;
    { Transport transport(FakePath().c_str(), &result); }
    EXPECT_EQ(result, IOError);
    EXPECT_EQ(fake.Count("TLOpen"), 0);
    EXPECT_EQ(fake.Count("GCCloseLib"), 0);
}

TEST(TransportFake, TimeoutsAndRepeatedClosing) {
    FakeControl fake;
    ASSERT_TRUE(fake.Loaded());
    fake.Reset();
    Result result = UnknownError;
    // Allocated on the heap so it can be closed and deleted while `iface`, opened on it, is still
    // alive.
    auto* transport = new Transport(FakePath().c_str(), &result);
    ASSERT_EQ(result, OK);
    // Pairs of the timeout passed and the one the producer receives. Any negative value becomes
    // all ones (e.g. -5000 gives ~0), while 0 and positive values pass through unchanged.
    const std::pair<int, uint64_t> timeouts[] = {
        {-1, ~uint64_t(0)}, {-5000, ~uint64_t(0)}, {0, 0}, {5000, 5000}};
    for (const auto& t : timeouts) {
        EXPECT_EQ(transport->UpdateInterfaceList(t.first, nullptr), OK);
        EXPECT_EQ(fake.LastTimeout(), t.second) << t.first;
    }
    // Interface 0 of the fake transport. Its device list updates map timeouts the same way as the
    // transport's list updates.
    Interface iface(transport, 0, &result);
    ASSERT_EQ(result, OK);
    for (const auto& t : timeouts) {
        EXPECT_EQ(iface.UpdateDeviceList(t.first, nullptr), OK);
        EXPECT_EQ(fake.LastTimeout(), t.second) << t.first;
    }
    transport->Close();
    transport->Close();
    delete transport;
    iface.Close();
    // Two Close calls, the delete, and the interface closed after its transport was deleted still
    // reach each producer close function exactly once.
    EXPECT_EQ(fake.Count("IFClose"), 1);
    EXPECT_EQ(fake.Count("TLClose"), 1);
    EXPECT_EQ(fake.Count("GCCloseLib"), 1);
}

// Values the producer delivers wrongly read as empty, cut or 0, never as garbage.
TEST_F(TransportSim, FaultySystemInformation) {
    struct Case {
        const char* name;
        const char* faults;
        std::string id;
        std::string displayName;
        unsigned major;
    };
    // Used as a marker in the table below. 4095 is one less than the 4096 bytes the cases name.
    const std::string cut(4095, '?'); // only the length is compared
    // Without a NUL the last byte is lost: ZemSim (6 bytes) reads ZemSi. A wrongly delivered
    // integer drops the major version to 0.
    const Case cases[] = {
        {"unterminated strings lose their last byte", R"({"stringsWithoutNul": true})", "ZemSi",
         "Zemtec ZemSim CoaXPress produce", 1},
        {"a huge value refused at 4096 bytes reads empty", R"({"hugeString": true})", "ZemSim", "",
         1},
        {"a huge value filled into 4096 bytes is cut", R"({"hugeString": true,
         "truncateStrings": true})",
         "ZemSim", cut, 1},
        {"integers as strings read 0", R"({"intAsString": true})", "ZemSim",
         "Zemtec ZemSim CoaXPress producer", 0},
        {"integers of the wrong size read 0", R"({"intWrongSize": true})", "ZemSim",
         "Zemtec ZemSim CoaXPress producer", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string scenario =
            std::string(R"({"interfaces": [], "faults": )") + c.faults + "}";
        ASSERT_EQ(sim.SetScenario(scenario.c_str()), 0);
        Result result = UnknownError;
        Transport transport(path.c_str(), &result);
        ASSERT_EQ(result, OK);
        EXPECT_EQ(transport.GetID(), c.id);
        // The marker value selects a length check, since the content of a cut string is not
        // compared.
        if (c.displayName == cut) {
            EXPECT_EQ(std::string(transport.GetDisplayName()).size(), 4095u);
        } else {
            EXPECT_EQ(transport.GetDisplayName(), c.displayName);
        }
        EXPECT_EQ(transport.GetTLMajorVersion(), c.major);
        // The minor version follows the major: 6 when the integers are read, 0 in the cases that
        // corrupt them.
        EXPECT_EQ(transport.GetTLMinorVersion(), c.major ? 6u : 0u);
        EXPECT_EQ(transport.GetCharEncoding(), 0);
    }
}

TEST_F(TransportSim, InterfaceInformationIsReadWholeAndCached) {
    ASSERT_EQ(sim.SetScenario(R"({"interfaces": [
        {"id": "A", "displayName": "first", "faults": {"hugeString": true}},
        {"id": "B", "displayName": "second"},
        {"id": "C", "displayName": "third"}]})"),
              0);
    LogCapture log(Debug);
    Result result = UnknownError;
    Transport transport(path.c_str(), &result);
    ASSERT_EQ(result, OK);
    // Set only after the constructor, so opening still succeeds and only the lookup of the third
    // interface's information fails.
    ASSERT_EQ(sim.SetSystemFaults(R"({"childIdIndex": 2})"), 0);
    ASSERT_EQ(transport.UpdateInterfaceList(-1, nullptr), OK);
    ASSERT_EQ(transport.GetNumInterfaces(), 3);
    // Unlike the system strings, an interface's huge display name comes back whole, 9999 bytes,
    // not cut at 4095.
    EXPECT_EQ(std::string(transport.GetInterfaceDisplayName(0)).size(), 9999u);
    const char* second = transport.GetInterfaceDisplayName(1);
    EXPECT_STREQ(second, "second");
    EXPECT_STREQ(transport.GetInterfaceID(2), "");
    EXPECT_STREQ(transport.GetInterfaceTLType(2), "");
    // The lookup of index 2 is made once: the ID and TL type calls above both read the cached
    // failure.
    EXPECT_EQ(log.Count("Interface info #2: (not found)"), 1) << "a failed lookup is kept";

    // No change: the cache, and the strings handed out, stay.
    ASSERT_EQ(sim.SetSystemFaults("{}"), 0);
    bool changed = true;
    ASSERT_EQ(transport.UpdateInterfaceList(0, &changed), OK);
    EXPECT_FALSE(changed);
    // Pointer equality: the same storage is returned, so a string handed out before an unchanged
    // update stays valid.
    EXPECT_EQ(transport.GetInterfaceDisplayName(1), second);
    EXPECT_STREQ(transport.GetInterfaceID(2), "");

    // A change drops it: the lookup that failed is made again.
    ASSERT_EQ(sim.SetSystemFaults(R"({"listChanged": true})"), 0);
    ASSERT_EQ(transport.UpdateInterfaceList(0, &changed), OK);
    EXPECT_TRUE(changed);
    // With the fault cleared, the renewed lookup now finds C.
    EXPECT_STREQ(transport.GetInterfaceID(2), "C");
}

// List updates that fail or report changes, with an interface open on the transport.
TEST_F(TransportSim, ListUpdateFailuresAndChanges) {
    struct Case {
        const char* name;
        const char* faults;
        Result result;
        bool changed;
        int count;
        bool interfaceStaysOpen;
        const char* line; // Debug or Info line expected
    };
    // When the producer reports a change or the count cannot be read, the update still returns OK,
    // and the open interface 1 is closed and loses its parent. A failed update keeps both the list
    // and the interface.
    const Case cases[] = {
        {"no change", "{}", OK, false, 2, true, "UpdateInterfaceList err=0, changed=0"},
        {"update fails", R"({"updateList": "TIMEOUT"})", IOError, false, 2, true,
         "UpdateInterfaceList err=-1011, changed=0"},
        {"producer reports a change", R"({"listChanged": true})", OK, true, 2, false,
         "UpdateInterfaceList num=2"},
        {"count cannot be read", R"({"numChildren": "IO"})", OK, false, 0, false,
         "UpdateInterfaceList num=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log(Debug);
        Result result = UnknownError;
        Transport transport(path.c_str(), &result);
        ASSERT_EQ(result, OK);
        ASSERT_EQ(transport.UpdateInterfaceList(5000, nullptr), OK);
        Interface iface(&transport, 1, &result);
        ASSERT_EQ(result, OK);
        ASSERT_EQ(sim.SetSystemFaults(c.faults), 0);
        // Starts opposite to the expected value so the check shows that UpdateInterfaceList wrote
        // it.
        bool changed = !c.changed;
        EXPECT_EQ(transport.UpdateInterfaceList(5000, &changed), c.result);
        EXPECT_EQ(changed, c.changed);
        EXPECT_EQ(transport.GetNumInterfaces(), c.count);
        EXPECT_EQ(iface.IsOpened(), c.interfaceStaysOpen);
        // The transport's own record of child 1 must agree with the interface object.
        EXPECT_EQ(transport.GetImpl()->IsChildOpened(1), c.interfaceStaysOpen);
        EXPECT_NE(log.Text().find(c.line), std::string::npos) << log.Text();
        if (!c.interfaceStaysOpen) {
            EXPECT_EQ(iface.GetParent(), nullptr);
            EXPECT_TRUE(log.Has(Info, "Interface #1 close"));
        }
    }
}

} // namespace
