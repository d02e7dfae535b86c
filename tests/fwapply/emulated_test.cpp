// The upload protocol and command waits against a camera emulated in memory by our own
// node-map engine, where every register write can be seen and odd buffer lengths and
// commands that never finish can be had.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "GenApi/GenApi.h"
#include "support.h"

namespace fwapply {
namespace {

// Register addresses in EmulatedPort's 0x2000-byte memory. The control registers are 4 bytes
// apart, the model string is at 0x200 and the file buffer at 0x1000, which leaves room for the
// 256-byte buffers used below.
constexpr int64_t kSelector = 0x100, kOperation = 0x104, kOpenMode = 0x108, kOffset = 0x10C,
                  kLength = 0x110, kExecute = 0x114, kStatus = 0x118, kResult = 0x11C,
                  kSlowCommand = 0x120, kModel = 0x200, kBuffer = 0x1000;

// A 4-byte little-endian integer register on the Device port with caching off, so every read of
// the feature reaches EmulatedPort::Read; the status, result and command polls depend on that.
std::string IntReg(const char* name, int64_t address, const char* access) {
    return std::string("<IntReg Name=\"") + name + "\"><Address>" + std::to_string(address) +
           "</Address><Length>4</Length><AccessMode>" + access +
           "</AccessMode><pPort>Device</pPort><Cachable>NoCache</Cachable>"
           "<Endianess>LittleEndian</Endianess></IntReg>\n";
}

// The enumeration values here must match EmulatedPort::Operate, which treats Open as 0, Write as 3
// and an open mode of 1 as Write. FileAccessBuffer gets the given length, so tests can offer
// buffers that are not whole words.
std::string Description(int bufferLength) {
    const std::string body =
        "<StringReg Name=\"DeviceModelName\"><Address>" + std::to_string(kModel) +
        "</Address><Length>16</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>"
        "</StringReg>\n"
        R"(<Enumeration Name="FileSelector"><EnumEntry Name="Firmware1"><Value>0</Value></EnumEntry>
             <pValue>FileSelectorReg</pValue></Enumeration>
           <Enumeration Name="FileOperationSelector">
             <EnumEntry Name="Open"><Value>0</Value></EnumEntry>
             <EnumEntry Name="Close"><Value>1</Value></EnumEntry>
             <EnumEntry Name="Write"><Value>3</Value></EnumEntry>
             <pValue>FileOperationSelectorReg</pValue></Enumeration>
           <Enumeration Name="FileOpenMode"><EnumEntry Name="Read"><Value>0</Value></EnumEntry>
             <EnumEntry Name="Write"><Value>1</Value></EnumEntry>
             <pValue>FileOpenModeReg</pValue></Enumeration>
           <Integer Name="FileAccessOffset"><pValue>FileAccessOffsetReg</pValue></Integer>
           <Integer Name="FileAccessLength"><pValue>FileAccessLengthReg</pValue></Integer>
           <Command Name="FileOperationExecute"><pValue>FileOperationExecuteReg</pValue>
             <CommandValue>1</CommandValue></Command>
           <Enumeration Name="FileOperationStatus">
             <EnumEntry Name="Success"><Value>0</Value></EnumEntry>
             <EnumEntry Name="Failure"><Value>1</Value></EnumEntry>
             <pValue>FileOperationStatusReg</pValue></Enumeration>
           <Integer Name="FileOperationResult"><pValue>FileOperationResultReg</pValue></Integer>
           <Command Name="SlowCommand"><pValue>SlowCommandReg</pValue>
             <CommandValue>1</CommandValue></Command>
           <Register Name="FileAccessBuffer"><Address>)" +
        std::to_string(kBuffer) + "</Address><Length>" + std::to_string(bufferLength) +
        "</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></Register>\n" +
        IntReg("FileSelectorReg", kSelector, "RW") +
        IntReg("FileOperationSelectorReg", kOperation, "RW") +
        IntReg("FileOpenModeReg", kOpenMode, "RW") + IntReg("FileAccessOffsetReg", kOffset, "RW") +
        IntReg("FileAccessLengthReg", kLength, "RW") +
        IntReg("FileOperationExecuteReg", kExecute, "RW") +
        IntReg("FileOperationStatusReg", kStatus, "RO") +
        IntReg("FileOperationResultReg", kResult, "RO") +
        IntReg("SlowCommandReg", kSlowCommand, "RW");
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<RegisterDescription ModelName=\"Emu\" VendorName=\"Test\" StandardNameSpace=\"None\" "
           "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" "
           "MajorVersion=\"1\" MinorVersion=\"0\" SubMinorVersion=\"0\" ProductGuid=\"0\" "
           "VersionGuid=\"0\" xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n"
           "<Category Name=\"Root\"><pFeature>DeviceModelName</pFeature></Category>\n" +
           body + "<Port Name=\"Device\"/>\n</RegisterDescription>\n";
}

// Memory registers with the file operations done on FileOperationExecute.
class EmulatedPort : public GenApi::IPort {
public:
    // The memory starts zeroed, so the 16-byte model register reads "Emu" followed by zeros.
    EmulatedPort() : m_memory(0x2000, 0) { std::memcpy(&m_memory[kModel], "Emu", 3); }

    GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
    void Read(void* buffer, int64_t address, int64_t length) override {
        // Reads of SlowCommandReg are polls of the command's done state; they are counted to show
        // the wait pauses between polls.
        if (address == kSlowCommand) {
            ++slowPolls;
        }
        std::memcpy(buffer, &m_memory[address], static_cast<std::size_t>(length));
    }
    void Write(const void* buffer, int64_t address, int64_t length) override {
        // A write to SlowCommandReg stays in memory and is never cleared, so SlowCommand never
        // reports done.
        std::memcpy(&m_memory[address], buffer, static_cast<std::size_t>(length));
        if (address == kBuffer) {
            bufferWrites.push_back(length);
        }
        // Writing the execute register runs the selected operation at once and then clears the
        // register, so the command reads as finished on the first poll.
        if (address == kExecute) {
            Operate();
            Put(kExecute, 0);
        }
    }

    uint32_t Get(int64_t address) const {
        uint32_t v = 0;
        std::memcpy(&v, &m_memory[address], 4);
        return v;
    }
    const uint8_t* Buffer() const { return &m_memory[kBuffer]; }

    uint32_t acceptAtMost = 0; // a short-writing device when not 0
    std::vector<uint8_t> file;
    std::vector<std::string> writes;   // "length@offset->accepted"
    std::vector<int64_t> bufferWrites; // lengths of the FileAccessBuffer writes
    int slowPolls = 0;

private:
    void Put(int64_t address, uint32_t v) { std::memcpy(&m_memory[address], &v, 4); }

    // Dispatches on FileOperationSelectorReg. Open succeeds only with open mode Write (1) and
    // empties the file. Write copies up to acceptAtMost bytes from the buffer to the file at the
    // given offset and stores the accepted count in FileOperationResult. Any other operation,
    // including Close, just reports success.
    void Operate() {
        switch (Get(kOperation)) {
        case 0: // Open
            // Status 0 is Success and 1 is Failure, as in the FileOperationStatus enumeration.
            Put(kStatus, Get(kOpenMode) == 1 ? 0 : 1);
            file.clear();
            break;
        case 3: { // Write
            const uint32_t length = Get(kLength), offset = Get(kOffset);
            const uint32_t accepted = acceptAtMost ? std::min(length, acceptAtMost) : length;
            // The file only grows, so a write at a lower offset keeps bytes already written past
            // it.
            if (file.size() < offset + accepted) {
                file.resize(offset + accepted);
            }
            std::memcpy(&file[offset], &m_memory[kBuffer], accepted);
            writes.push_back(std::to_string(length) + "@" + std::to_string(offset) + "->" +
                             std::to_string(accepted));
            // FileOperationResult tells the uploader how many bytes the device took, which decides
            // where the rest of the chunk is resent.
            Put(kResult, accepted);
            Put(kStatus, 0);
            break;
        }
        default: // Close
            Put(kStatus, 0);
            break;
        }
    }

    std::vector<uint8_t> m_memory;
};

// An updatable device whose node map is built from Description and connected to its own
// EmulatedPort. Prepare and Cleanup do nothing, and the reset hands back the same map, so register
// and file state survive a DeviceReset.
class EmulatedDevice : public GenApi::IFirmwareUpdatableDevice {
public:
    explicit EmulatedDevice(int bufferLength) {
        const std::string xml = Description(bufferLength);
        GenApi::CNodeMapFactory factory(GenApi::ContentType_Xml, xml.data(), xml.size());
        map.reset(factory.CreateNodeMap("Device"));
        map->Connect(&port);
    }
    void PrepareForFirmwareUpdate() override {}
    GenApi::INodeMap* GetNodeMapOfDeviceToUpdate() override { return map.get(); }
    GenApi::INodeMap* DeviceResetWhileUpdatingFirmware(uint32_t, uint32_t) override {
        return map.get();
    }
    void CleanupAfterFirmwareUpdate() override {}
    GenICam::gcstring GetDisplayName() override { return "Emulated"; }

    // port is declared before map, so map is destroyed first and never outlives the port it is
    // connected to.
    EmulatedPort port;
    std::unique_ptr<GenApi::INodeMap> map;
};

// Wraps the given steps in procedure "p" with one update whose only condition is a model name of
// "Emu", so it fits every EmulatedDevice.
std::string Procedure(const std::string& steps) {
    return UpdateControlXml(R"(<Procedure Id="p">)" + steps + R"(</Procedure>
  <Update ProcedureId="p"><Info><Entry Key="Version">1</Entry><Entry Key="Description">d</Entry>
  </Info><Condition Feature="DeviceModelName">^Emu$</Condition></Update>)");
}

const char* const kUpload = R"(<FileUpload><Description>u</Description>
  <DeviceFileName>Firmware1</DeviceFileName><FileName>fw.bin</FileName></FileUpload>)";

// Every byte has its high bit set, so no payload byte is zero and a zero seen in the buffer must
// be padding; the 101-byte period does not line up with the chunk sizes, so a misplaced chunk
// changes the file.
std::string Payload(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(0x80 | (i % 101));
    }
    return bytes;
}

class EmulatedTest : public ::testing::Test {
protected:
    // at(0) throws if the written file yields no record.
    GenApi::CFirmwareUpdateInfo Record(const std::string& steps, const std::string& payload = "") {
        return ReadUpdateRecords(
                   WriteUpdateFile(dir, "e.guf", Procedure(steps), {{"fw.bin", payload}}))
            .at(0);
    }
    zemtest::TempDir dir;
    GenApi::CFirmwareUpdater updater;
};

// A device that takes only part of a write gets the rest of that chunk next; the following
// chunk starts at the next multiple of the buffer length.
TEST_F(EmulatedTest, ShortWritesResendTheRestOfTheChunk) {
    EmulatedDevice device(256);
    device.port.acceptAtMost = 100;
    const std::string payload = Payload(556);
    updater.ApplyUpdate(&device, Record(kUpload, payload));
    // Traced with a 256-byte buffer, 100 accepted per write and 556 bytes: the first chunk is sent
    // as 256, then the remaining 156 from 100, then the remaining 56 from 200. The next chunk
    // starts at 256 and goes the same way, and the last 44 bytes start at 512.
    const std::vector<std::string> expected = {"256@0->100",   "156@100->100", "56@200->56",
                                               "256@256->100", "156@356->100", "56@456->56",
                                               "44@512->44"};
    EXPECT_EQ(device.port.writes, expected);
    EXPECT_EQ(std::string(device.port.file.begin(), device.port.file.end()), payload);
}

// With a buffer of 250 bytes the chunks are 248 bytes, every buffer write is whole words
// within the register, and the padding of a last odd chunk is zero.
TEST_F(EmulatedTest, BufferLengthNotAMultipleOfFour) {
    // 250 is rounded down to 248, a multiple of 4. 601 bytes become 248 + 248 + 105, and the last
    // buffer write is padded up to 108.
    EmulatedDevice device(250);
    const std::string payload = Payload(601);
    updater.ApplyUpdate(&device, Record(kUpload, payload));
    const std::vector<std::string> expected = {"248@0->248", "248@248->248", "105@496->105"};
    EXPECT_EQ(device.port.writes, expected);
    EXPECT_EQ(device.port.bufferWrites, (std::vector<int64_t>{248, 248, 108}));
    EXPECT_EQ(std::string(device.port.file.begin(), device.port.file.end()), payload);
    // Bytes 105 to 107 of the buffer are the padding of the last chunk.
    EXPECT_EQ(device.port.Buffer()[105], 0);
    EXPECT_EQ(device.port.Buffer()[107], 0);
}

// MaximumExecutionTimeoutMs is milliseconds of real time, waited with pauses between polls.
TEST_F(EmulatedTest, CommandThatNeverFinishesTimesOut) {
    EmulatedDevice device(256);
    // SlowCommand never clears, so only the 100 ms timeout can end this step.
    const auto record = Record(R"(<FeatureExecute><Description>x</Description>
        <FeatureName>SlowCommand</FeatureName>
        <MaximumExecutionTimeoutMs>100</MaximumExecutionTimeoutMs></FeatureExecute>)");
    const auto start = std::chrono::steady_clock::now();
    try {
        updater.ApplyUpdate(&device, record);
        ADD_FAILURE() << "the update succeeded";
    } catch (const GenICam::RuntimeException& e) {
        EXPECT_STREQ(e.GetDescription(),
                     "FeatureExecute failed for camera Emulated, executing feature SlowCommand.");
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    // Polled about every 10 ms, not in a busy loop.
    EXPECT_LE(device.port.slowPolls, 40);
    EXPECT_GE(device.port.slowPolls, 2);
}

// A device side failing with a non-GenICam exception: the observer hears of it as an unknown
// exception, the device is cleaned up, and the caller gets the original exception.
TEST_F(EmulatedTest, ForeignExceptionsReachTheCallerUnchanged) {
    // Prepare throws a logic_error and GetDisplayName a runtime_error; the caller gets the
    // logic_error, so the failing name does not replace it.
    struct FailingDevice : EmulatedDevice {
        FailingDevice() : EmulatedDevice(256) {}
        void PrepareForFirmwareUpdate() override { throw std::logic_error("no camera"); }
        void CleanupAfterFirmwareUpdate() override { ++cleanups; }
        GenICam::gcstring GetDisplayName() override { throw std::runtime_error("no name"); }
        int cleanups = 0;
    } device;
    UpdateTrace trace;
    TracingObserver recorder(trace);
    EXPECT_THROW(updater.ApplyUpdate(&device, Record(kUpload, "x"), &recorder), std::logic_error);
    // The observer gets only the error notice, and no Begin, because Prepare failed before the
    // update began.
    EXPECT_EQ(trace, UpdateTrace{"Error Unknown exception caught."});
    // Cleanup runs once even though Prepare failed.
    EXPECT_EQ(device.cleanups, 1);
}

// Step notices are information: an observer failing in them does not stop the update.
// Begin is part of the update: failing there stops it before the device is touched.
TEST_F(EmulatedTest, ObserverFailures) {
    struct ThrowingObserver : TracingObserver {
        using TracingObserver::TracingObserver;
        void OnFirmwareUpdateBegin(const GenApi::CFirmwareUpdateInfo& info,
                                   uint32_t totalMs) override {
            TracingObserver::OnFirmwareUpdateBegin(info, totalMs);
            if (failBegin) {
                GCTHROW(AccessException, "observer refuses");
            }
        }
        void OnFirmwareUpdateProgressStepBegin(GenApi::EFirmwareUpdateProgressStepType, uint32_t,
                                               const char*) override {
            // The step notices throw an int and a standard exception, to show that both kinds are
            // absorbed.
            throw 42;
        }
        void OnFirmwareUpdateProgressStepPartialProgress(GenApi::EFirmwareUpdateProgressStepType,
                                                         double) override {
            throw std::runtime_error("partial");
        }
        bool failBegin = false;
    };
    const auto record = Record(kUpload, Payload(3000));
    UpdateTrace trace;
    ThrowingObserver observer(trace);
    EmulatedDevice device(256);
    // Every step notice throws, yet the update completes and all 3000 bytes reach the file.
    updater.ApplyUpdate(&device, record, &observer);
    EXPECT_EQ(trace.back(), "End");
    EXPECT_EQ(device.port.file.size(), 3000u);

    trace.clear();
    observer.failBegin = true;
    // A fresh device, so an empty write list proves that nothing was written after Begin failed.
    EmulatedDevice untouched(256);
    EXPECT_THROW(updater.ApplyUpdate(&untouched, record, &observer), GenICam::AccessException);
    // Begin 20 is the two fixed steps of 10 ms each, since the upload gives no ExpectedDurationMs.
    EXPECT_EQ(trace, (UpdateTrace{"Begin 20", "Error observer refuses"}));
    EXPECT_TRUE(untouched.port.writes.empty());
}

// A device file the camera does not offer is reported as the selector reports it.
TEST_F(EmulatedTest, UnknownDeviceFile) {
    EmulatedDevice device(256);
    try {
        updater.ApplyUpdate(&device, Record(R"(<FileUpload><Description>u</Description>
            <DeviceFileName>Firmware9</DeviceFileName><FileName>fw.bin</FileName></FileUpload>)",
                                            "x"));
        ADD_FAILURE() << "the update succeeded";
    } catch (const GenICam::InvalidArgumentException& e) {
        EXPECT_STREQ(e.GetDescription(),
                     "Feature 'FileSelector' : cannot convert value 'Firmware9', the value is "
                     "invalid.");
    }
    // The failure comes from setting FileSelector, before any file Write operation is run.
    EXPECT_TRUE(device.port.writes.empty());
}

} // namespace
} // namespace fwapply
