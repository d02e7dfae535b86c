// Firmware update through File Access, as an update program drives it register by
// register, then DeviceReset: the camera drops off, comes back by the same ID and runs
// the new version. Invalid images are refused; the state directory keeps the result.
#include "SimProducer.h"

#include "ZemSim/FirmwareImage.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace simtest {
namespace {

// Registers of the File Access interface, with the file data buffer at 0x10000 and DeviceReset at
// 0x0200.
constexpr uint64_t kFileSelector = 0x3000;
constexpr uint64_t kOperation = 0x3004;
constexpr uint64_t kOpenMode = 0x3008;
constexpr uint64_t kOffset = 0x300C;
constexpr uint64_t kLength = 0x3010;
constexpr uint64_t kStatus = 0x3014;
constexpr uint64_t kResult = 0x3018;
constexpr uint64_t kExecute = 0x3020;
constexpr uint64_t kBuffer = 0x10000;
constexpr uint64_t kDeviceReset = 0x0200;

enum : uint32_t { OpOpen = 0, OpClose = 1, OpWrite = 3 };
// Status 3 gets no name here. FileOperationsOutOfOrderReportTheirStatus expects it for an unknown
// file selector.
enum : uint32_t { StatusSuccess = 0, StatusFailure = 1, StatusNotOpen = 2, StatusInvalidImage = 4 };

// Builds a valid image, with description fields left at their defaults unless descriptionMinor is
// non-zero. Payload byte i is i*7 truncated to 8 bits, e.g. byte 40 is 280 mod 256 = 24. A build
// failure is reported but does not stop the caller.
std::vector<uint8_t> Image(const std::string& model, const std::string& version,
                           uint16_t descriptionMinor = 0, size_t payload = 3000) {
    ZemSim::FirmwareImageInfo info;
    info.model = model;
    info.deviceVersion = version;
    info.firmwareVersion = version + ".200";
    if (descriptionMinor != 0) {
        info.descriptionMajor = 1;
        info.descriptionMinor = descriptionMinor;
    }
    info.payload.resize(payload);
    for (size_t i = 0; i < payload; ++i)
        info.payload[i] = uint8_t(i * 7);
    std::vector<uint8_t> image;
    EXPECT_TRUE(ZemSim::BuildFirmwareImage(info, &image));
    return image;
}

class SimFirmware : public SimTest {
protected:
    struct Upload {
        // 99 matches no status, so a stage that never ran keeps it. A failed open leaves write and
        // close at 99.
        uint32_t open = 99, write = 99, close = 99;
        size_t writes = 0;
    };

    // The register sequence of a file upload: open for writing, chunks of at most the
    // buffer length (the buffer write rounded up to 4 bytes with garbage padding; a
    // short write continues with the rest of the chunk), then close.
    Upload UploadFile(PORT_HANDLE port, const std::vector<uint8_t>& image, size_t bufferLength) {
        Upload u;
        // Spins until the execute register no longer reads 1, with no time limit.
        auto execute = [&] {
            WriteU32(port, kExecute, 1);
            while (ReadU32(port, kExecute) == 1) {
            }
            return ReadU32(port, kStatus);
        };
        WriteU32(port, kFileSelector, 0);
        WriteU32(port, kOpenMode, 1);
        WriteU32(port, kOperation, OpOpen);
        u.open = execute();
        if (u.open != StatusSuccess)
            return u;
        WriteU32(port, kOperation, OpWrite);
        u.write = StatusSuccess;
        for (size_t off = 0; off < image.size() && u.write == StatusSuccess;) {
            // The end of the buffer-sized chunk that contains off. With bufferLength 1024 and a
            // short write of 100 bytes, off 100 gives chunkEnd 1024 and n 924. A continuation
            // therefore never crosses a chunk boundary.
            const size_t chunkEnd = std::min(off - off % bufferLength + bufferLength, image.size());
            const size_t n = chunkEnd - off;
            WriteU32(port, kFileSelector, 0);
            WriteU32(port, kOperation, OpWrite);
            WriteU32(port, kOffset, uint32_t(off));
            WriteU32(port, kLength, uint32_t(n));
            std::vector<uint8_t> data(image.begin() + off, image.begin() + chunkEnd);
            // Pads to a multiple of 4 with 0xA5, e.g. n 3 becomes 4 bytes. kLength still carries
            // the unpadded n.
            data.resize((n + 3) & ~size_t(3), 0xA5);
            size_t size = data.size();
            EXPECT_EQ(p->GCWritePort(port, kBuffer, data.data(), &size), GC_ERR_SUCCESS);
            // This execute is not polled. Result and status are read straight after it.
            WriteU32(port, kExecute, 1);
            const uint32_t result = ReadU32(port, kResult);
            u.write = ReadU32(port, kStatus);
            ++u.writes;
            // A result of 0 would never advance off, and one above n would overrun the chunk. Both
            // count as failure.
            if (u.write == StatusSuccess && (result == 0 || result > n))
                u.write = StatusFailure;
            off += result;
        }
        // The close runs even after a failed write, so close status is recorded whenever the open
        // succeeded.
        WriteU32(port, kFileSelector, 0);
        WriteU32(port, kOperation, OpClose);
        u.close = execute();
        return u;
    }

    // Polls up to 500 times at 10 ms, about 5 s. A failed ASSERT returns only from this helper, so
    // the caller keeps running.
    void WaitUntilUp(uint32_t i, uint32_t d) {
        int32_t up = 0;
        for (int k = 0; k < 500 && !up; ++k) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_EQ(p->IsDeviceUp(i, d, &up), GC_ERR_SUCCESS);
        }
        ASSERT_TRUE(up) << "camera did not come back";
    }

    // The SHA1 hash of URL index 0's file, used to tell whether the device description changed.
    std::vector<uint8_t> Hash(PORT_HANDLE port) {
        std::vector<uint8_t> hash;
        INFO_DATATYPE type = 0;
        EXPECT_EQ(QueryBytes(
                      [&](INFO_DATATYPE* t, void* b, size_t* s) {
                          return p->GCGetPortURLInfo(port, 0, URL_INFO_FILE_SHA1_HASH, t, b, s);
                      },
                      &type, &hash),
                  GC_ERR_SUCCESS);
        return hash;
    }
};

TEST_F(SimFirmware, UploadResetAndReturnWithTheNewVersion) {
    ASSERT_EQ(p->SetDeviceFaults(0, 0, R"({"shortWrite": 100})"), GC_ERR_SUCCESS);
    ASSERT_EQ(p->SetResetDowntime(0, 0, 600), GC_ERR_SUCCESS); // ample for the checks below
    IF_HANDLE h = OpenInterface(0);
    DEV_HANDLE dev = OpenDevice(0, 0);
    PORT_HANDLE port = Port(dev);
    const auto hashBefore = Hash(port);

    // The image is built with descriptionMinor 1, which the URL minor version check below expects.
    const auto u = UploadFile(port, Image("ZC-2040M", "1.1.0", 1), 1024);
    EXPECT_EQ(u.open, StatusSuccess);
    EXPECT_EQ(u.write, StatusSuccess);
    EXPECT_EQ(u.close, StatusSuccess);
    // Every write is cut short by the fault, so each 1024-byte chunk takes several writes.
    EXPECT_GT(u.writes, 4u) << "short writes continue where the camera stopped";
    // 0x0060 still shows the old version, because the image is only staged until reset.
    EXPECT_EQ(ReadText(port, 0x0060, 32), "1.0.0") << "staged, not yet running";

    // The reset is acknowledged, then the camera is away.
    WriteU32(port, kDeviceReset, 1);
    uint32_t v = 0;
    size_t n = 4;
    // While the camera is away, a read on the old port fails with IO and opening is refused as not
    // available.
    EXPECT_EQ(p->GCReadPort(port, 0x1010, &v, &n), GC_ERR_IO);
    DEV_HANDLE during = nullptr;
    EXPECT_EQ(p->IFOpenDevice(h, "CXP0-Dev0", DEVICE_ACCESS_EXCLUSIVE, &during),
              GC_ERR_NOT_AVAILABLE);
    bool8_t changed = false;
    ASSERT_EQ(p->IFUpdateDeviceList(h, &changed, 100), GC_ERR_SUCCESS);
    EXPECT_TRUE(changed);
    // After the list update the device entry stays, but its model reads empty while it is down.
    EXPECT_EQ(DeviceInfoText(h, "CXP0-Dev0", DEVICE_INFO_MODEL), "");
    // The stale handle can still be closed while the camera is away.
    EXPECT_EQ(p->DevClose(dev), GC_ERR_SUCCESS);

    WaitUntilUp(0, 0);
    DEV_HANDLE back = nullptr;
    ASSERT_EQ(p->IFOpenDevice(h, "CXP0-Dev0", DEVICE_ACCESS_EXCLUSIVE, &back), GC_ERR_SUCCESS);
    PORT_HANDLE port2 = Port(back);
    EXPECT_EQ(ReadText(port2, 0x0060, 32), "1.1.0");
    EXPECT_EQ(ReadText(port2, 0x0080, 32), "1.1.0.200");
    std::string version;
    EXPECT_EQ(
        QueryText([&](INFO_DATATYPE* t, void* b,
                      size_t* s) { return p->DevGetInfo(back, DEVICE_INFO_VERSION, t, b, s); },
                  &version),
        GC_ERR_SUCCESS);
    EXPECT_EQ(version, "1.1.0");
    EXPECT_EQ(DeviceInfoText(h, "CXP0-Dev0", DEVICE_INFO_VERSION), "1.1.0");
    EXPECT_NE(Hash(port2), hashBefore) << "the new description must not look cached";
    int32_t minor = 0;
    size_t s = 4;
    INFO_DATATYPE t = 0;
    EXPECT_EQ(p->GCGetPortURLInfo(port2, 0, URL_INFO_FILE_VER_MINOR, &t, &minor, &s),
              GC_ERR_SUCCESS);
    EXPECT_EQ(minor, 1);
    ZemSimCounters c{};
    ASSERT_EQ(p->GetCounters(0, 0, &c), GC_ERR_SUCCESS);
    // The counters record exactly one reset for this device.
    EXPECT_EQ(c.resets, 1u);
}

TEST_F(SimFirmware, InvalidImagesAreRefusedAndTheFirmwareStays) {
    auto image = Image("ZC-2040M", "9.9.9");
    ASSERT_GT(image.size(), 100u); // room for each damage below
    auto badMagic = image;
    // Flipping the first byte damages the magic.
    badMagic[0] ^= 0xFF;
    auto badChecksum = image;
    badChecksum.pop_back(); // the checksum's last byte, flipped
    badChecksum.push_back(image.back() ^ 0x01);
    auto truncated = image;
    truncated.resize(image.size() - 100);
    // The empty image writes nothing. The loop in UploadFile does not run, and the refusal comes
    // at close.
    const std::vector<uint8_t> cases[] = {
        badMagic, badChecksum, truncated, Image("ZC-5120C", "9.9.9"), {}};
    PORT_HANDLE port = Port(OpenDevice(0, 0));
    for (const auto& bad : cases) {
        const auto u = UploadFile(port, bad, 1024);
        EXPECT_EQ(u.open, StatusSuccess);
        EXPECT_EQ(u.close, StatusInvalidImage);
    }
    // A reset after refused uploads must keep the running firmware at 1.0.0.
    WriteU32(port, kDeviceReset, 1);
    WaitUntilUp(0, 0);
    EXPECT_EQ(DeviceInfoText(OpenInterface(0), "CXP0-Dev0", DEVICE_INFO_VERSION), "1.0.0");
}

TEST_F(SimFirmware, FileOperationsOutOfOrderReportTheirStatus) {
    PORT_HANDLE port = Port(OpenDevice(0, 0));
    WriteU32(port, kOperation, OpWrite);
    // A write before any open reports NotOpen.
    WriteU32(port, kExecute, 1);
    EXPECT_EQ(ReadU32(port, kStatus), StatusNotOpen);
    WriteU32(port, kOpenMode, 0); // the firmware file cannot be read
    WriteU32(port, kOperation, OpOpen);
    WriteU32(port, kExecute, 1);
    EXPECT_EQ(ReadU32(port, kStatus), StatusFailure);
    // Only the selector changes, so the failed open is executed again for file 7, which does not
    // exist.
    WriteU32(port, kFileSelector, 7);
    WriteU32(port, kExecute, 1);
    EXPECT_EQ(ReadU32(port, kStatus), 3u); // InvalidParameter: no such file
}

TEST_F(SimFirmware, ResetWithoutImageRestartsWithPowerOnValues) {
    IF_HANDLE h = OpenInterface(1);
    DEV_HANDLE dev = OpenDevice(1, 0);
    PORT_HANDLE port = Port(dev);
    // Changes 0x1010 from its power-on value. After the reset it reads 2048 again, while version
    // and hash stay the same.
    WriteU32(port, 0x1010, 1024);
    const auto hash = Hash(port);
    WriteU32(port, kDeviceReset, 1);
    ASSERT_EQ(p->DevClose(dev), GC_ERR_SUCCESS);
    WaitUntilUp(1, 0);
    DEV_HANDLE back = nullptr;
    ASSERT_EQ(p->IFOpenDevice(h, "CXP1-Dev0", DEVICE_ACCESS_EXCLUSIVE, &back), GC_ERR_SUCCESS);
    PORT_HANDLE port2 = Port(back);
    EXPECT_EQ(ReadU32(port2, 0x1010), 2048u);
    EXPECT_EQ(ReadText(port2, 0x0060, 32), "2.1.0");
    EXPECT_EQ(Hash(port2), hash);
}

TEST_F(SimFirmware, StateDirectoryKeepsFirmwareAndUserIdAcrossRestarts) {
    Stop();
    // Producers started while this folder exists keep device state in it.
    const zemtest::SimStateFolder state("made/on demand");
    Start(R"({"interfaces":[{"id":"A","devices":[{"id":"A0","model":"M1",
              "resetDowntimeMs": 20, "fileBufferLength": 256}]}]})");
    PORT_HANDLE port = Port(OpenDevice(0, 0));
    const char user[] = "kept";
    // sizeof includes the terminator, so 5 bytes are written at 0x00E0.
    size_t n = sizeof user;
    ASSERT_EQ(p->GCWritePort(port, 0x00E0, user, &n), GC_ERR_SUCCESS);
    const auto u = UploadFile(port, Image("M1", "3.0.0"), 256);
    ASSERT_EQ(u.close, StatusSuccess);
    WriteU32(port, kDeviceReset, 1);
    // Stopping before the camera comes back must still keep the staged firmware and the user name.
    Stop(); // a new process, as far as the camera can tell

    // The second scenario omits resetDowntimeMs and fileBufferLength. The version and name come
    // from the state directory alone.
    Start(R"({"interfaces":[{"id":"A","devices":[{"id":"A0","model":"M1"}]}]})");
    IF_HANDLE h = OpenInterface(0);
    EXPECT_EQ(DeviceInfoText(h, "A0", DEVICE_INFO_VERSION), "3.0.0");
    EXPECT_EQ(DeviceInfoText(h, "A0", DEVICE_INFO_USER_DEFINED_NAME), "kept");
}

// Two producers share a state directory as two processes would: a camera open in one
// is busy for the other, which cannot open it until it is closed.
TEST_F(SimFirmware, CameraOpenInAnotherProcessIsBusy) {
    Stop();
    const zemtest::SimStateFolder state;
    Start(nullptr);
    // This producer joins the shared state directory that the fixture's own producer uses.
    Producer other(zemtest::SimPartialPath()); // its own copy of the simulation
    ASSERT_EQ(other.GCInitLib(), GC_ERR_SUCCESS);
    TL_HANDLE otherTl = nullptr;
    IF_HANDLE otherIf = nullptr;
    bool8_t changed = false;
    ASSERT_EQ(other.TLOpen(&otherTl), GC_ERR_SUCCESS);
    ASSERT_EQ(other.TLOpenInterface(otherTl, "CXP0", &otherIf), GC_ERR_SUCCESS);
    // The device list is updated first, so the other producer knows CXP0-Dev0 before it is
    // queried.
    ASSERT_EQ(other.IFUpdateDeviceList(otherIf, &changed, 10), GC_ERR_SUCCESS);

    DEV_HANDLE dev = OpenDevice(0, 0);
    int32_t status = 0;
    size_t size = 4;
    INFO_DATATYPE type = 0;
    EXPECT_EQ(other.IFGetDeviceInfo(otherIf, "CXP0-Dev0", DEVICE_INFO_ACCESS_STATUS, &type, &status,
                                    &size),
              GC_ERR_SUCCESS);
    EXPECT_EQ(status, DEVICE_ACCESS_STATUS_BUSY);
    DEV_HANDLE otherDev = nullptr;
    EXPECT_EQ(other.IFOpenDevice(otherIf, "CXP0-Dev0", DEVICE_ACCESS_EXCLUSIVE, &otherDev),
              GC_ERR_ACCESS_DENIED);
    ASSERT_EQ(p->DevClose(dev), GC_ERR_SUCCESS);
    // Once the fixture closes the camera, the other producer may open it.
    EXPECT_EQ(other.IFOpenDevice(otherIf, "CXP0-Dev0", DEVICE_ACCESS_EXCLUSIVE, &otherDev),
              GC_ERR_SUCCESS);
    EXPECT_EQ(other.GCCloseLib(), GC_ERR_SUCCESS);
}

} // namespace
} // namespace simtest
