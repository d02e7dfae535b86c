// Opening, exclusive access and closing; handle checks; register behaviour; the
// description in the register space against its URL information; parallel use.
#include "SimProducer.h"

#include <openssl/sha.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace simtest {
namespace {

using SimDevice = SimTest;

// The camera is held exclusively, so a second open of the same id is refused. The other opens
// below show the order of checks: an unknown access mode gives INVALID_PARAMETER and an unknown id
// gives INVALID_ID.
TEST_F(SimDevice, ExclusiveOpenAndCloseReleases) {
    IF_HANDLE h = OpenInterface(0);
    DEV_HANDLE dev = OpenDevice(0, 0);
    ASSERT_NE(dev, nullptr);
    DEV_HANDLE second = nullptr;
    EXPECT_EQ(p->IFOpenDevice(h, "CXP0-Dev0", DEVICE_ACCESS_EXCLUSIVE, &second),
              GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(p->IFOpenDevice(h, "CXP0-Dev0", DEVICE_ACCESS_UNKNOWN, &second),
              GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(p->IFOpenDevice(h, "CXP9", DEVICE_ACCESS_EXCLUSIVE, &second), GC_ERR_INVALID_ID);
    // changed starts true, so the EXPECT_FALSE below proves the call wrote false. The 10 is the
    // update timeout argument.
    bool8_t changed = true;
    EXPECT_EQ(p->IFUpdateDeviceList(h, &changed, 10), GC_ERR_SUCCESS);
    EXPECT_FALSE(changed) << "opening a camera does not change the device list";
    EXPECT_EQ(p->DevClose(dev), GC_ERR_SUCCESS);
    EXPECT_EQ(p->IFOpenDevice(h, "CXP0-Dev0", DEVICE_ACCESS_EXCLUSIVE, &second), GC_ERR_SUCCESS);
    // The reopened camera gets a handle value different from the closed one.
    EXPECT_NE(second, dev) << "handles are never reused";
}

// A read-only opening refuses the write to 0x1030 with ACCESS_DENIED. Reads still work: 0x1010,
// Width in the register table below, returns 2048.
TEST_F(SimDevice, ReadOnlyOpeningCannotWrite) {
    DEV_HANDLE dev = OpenDevice(0, 0, DEVICE_ACCESS_READONLY);
    PORT_HANDLE port = Port(dev);
    uint32_t v = 1;
    size_t n = 4;
    EXPECT_EQ(p->GCWritePort(port, 0x1030, &v, &n), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(ReadU32(port, 0x1010), 2048u);
}

TEST_F(SimDevice, StaleForeignAndMistypedHandlesAreRefused) {
    IF_HANDLE h = OpenInterface(0);
    DEV_HANDLE dev = OpenDevice(0, 0);
    PORT_HANDLE port = Port(dev);
    // After DevClose both the device handle and its port handle are stale. Every call below must
    // answer INVALID_HANDLE, including calls given a live handle of the wrong module kind (tl as
    // an interface, h as a system or device), a pointer to an unrelated local, or null.
    ASSERT_EQ(p->DevClose(dev), GC_ERR_SUCCESS);
    int local = 0;
    void* foreign = &local;
    uint32_t v = 0;
    size_t n = 4, size = 0;
    uint32_t count = 0;
    PORT_HANDLE portOut = nullptr;
    EXPECT_EQ(p->DevClose(dev), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(p->GCReadPort(port, 0, &v, &n), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(p->DevGetPort(dev, &portOut), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(p->GCReadPort(foreign, 0, &v, &n), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(p->GCReadPort(nullptr, 0, &v, &n), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(p->IFGetNumDevices(tl, &count), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(p->TLGetNumInterfaces(h, &count), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(p->DevGetInfo(h, DEVICE_INFO_ID, nullptr, nullptr, &size), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(p->IFClose(foreign), GC_ERR_INVALID_HANDLE);
    // Closing the interface closes its devices too.
    DEV_HANDLE again = OpenDevice(0, 0);
    ASSERT_EQ(p->IFClose(h), GC_ERR_SUCCESS);
    // ifs[0] held the interface just closed, so it is nulled rather than left pointing at a dead
    // handle.
    ifs[0] = nullptr;
    EXPECT_EQ(p->DevClose(again), GC_ERR_INVALID_HANDLE);
    // A fresh exclusive open succeeds, which shows the device closed together with its interface
    // no longer holds the camera.
    EXPECT_NE(OpenDevice(0, 0), nullptr) << "closing the interface released the camera";
}

TEST_F(SimDevice, RegistersBehaveLikeADevice) {
    PORT_HANDLE port = Port(OpenDevice(0, 0));
    struct Case {
        bool write;
        uint64_t address;
        size_t size;
        GC_ERROR expected;
    } const cases[] = {
        {true, 0x0020, 32, GC_ERR_ACCESS_DENIED},    // DeviceModelName is read-only
        {false, 0x0200, 4, GC_ERR_ACCESS_DENIED},    // DeviceReset is write-only
        {false, 0x0500, 4, GC_ERR_INVALID_ADDRESS},  // nothing there
        {false, 0x00F0, 32, GC_ERR_INVALID_ADDRESS}, // runs past the identification block
        {true, 0x1010, 2, GC_ERR_INVALID_PARAMETER}, // half of Width
        {false, 0x0000, 0xF0, GC_ERR_SUCCESS},       // the identification block at once
        {true, 0x1030, 4, GC_ERR_SUCCESS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.address));
        // Each transfer uses a zero-filled buffer of the case's size, so the write cases write
        // zeros.
        std::vector<uint8_t> buf(c.size, 0);
        size_t n = c.size;
        const GC_ERROR rc = c.write ? p->GCWritePort(port, c.address, buf.data(), &n)
                                    : p->GCReadPort(port, c.address, buf.data(), &n);
        EXPECT_EQ(rc, c.expected);
        // On success the producer reports the full requested size back in n. On every failure it
        // reports 0 bytes transferred.
        EXPECT_EQ(n, rc == GC_ERR_SUCCESS ? c.size : 0u);
    }
    // A short text is padded with NUL bytes, and DeviceUserID is also the user name.
    const char name[] = "cam-A";
    // Subtracting 1 drops the terminating NUL, so 5 bytes go into the 16-byte field at 0x00E0.
    size_t n = sizeof name - 1;
    ASSERT_EQ(p->GCWritePort(port, 0x00E0, name, &n), GC_ERR_SUCCESS);
    char raw[16];
    n = sizeof raw;
    ASSERT_EQ(p->GCReadPort(port, 0x00E0, raw, &n), GC_ERR_SUCCESS);
    EXPECT_EQ(std::string(raw, 5), "cam-A");
    // Bytes 5 to 15 must be zero. Without padding, the field's earlier text "line-left" would
    // leave "left" in bytes 5 to 8.
    for (size_t i = 5; i < sizeof raw; ++i)
        EXPECT_EQ(raw[i], 0) << i;
    EXPECT_EQ(DeviceInfoText(OpenInterface(0), "CXP0-Dev0", DEVICE_INFO_USER_DEFINED_NAME),
              "cam-A");
}

TEST_F(SimDevice, StackedTransfersStopAtTheFirstFailure) {
    PORT_HANDLE port = Port(OpenDevice(0, 0));
    uint32_t width = 1024, height = 512, a = 0, b = 0, c = 0;
    // Each entry is address, buffer and length. Both writes are expected to succeed, and count
    // comes back as the number done.
    PORT_REGISTER_STACK_ENTRY writes[] = {{0x1010, &width, 4}, {0x1014, &height, 4}};
    size_t count = 2;
    ASSERT_EQ(p->GCWritePortStacked(port, writes, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 2u);
    PORT_REGISTER_STACK_ENTRY reads[] = {{0x1010, &a, 4}, {0x0500, &b, 4}, {0x1014, &c, 4}};
    count = 3;
    EXPECT_EQ(p->GCReadPortStacked(port, reads, &count), GC_ERR_INVALID_ADDRESS);
    // On failure, count reports only the entries completed before the bad address 0x0500. The
    // third entry is never read, so c keeps its initial 0.
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(a, 1024u);
    EXPECT_EQ(c, 0u);
}

struct Url {
    std::string text;
    uint64_t address = 0;
    uint64_t length = 0;
};

// Expects text with two semicolons after the path and reads both fields as hex. For example,
// "Local:cam.xml;100000;2A00" gives address 0x100000 and length 0x2A00.
Url ParseUrl(const std::string& text) {
    Url u{text};
    const auto a = text.find(';');
    const auto b = text.find(';', a + 1);
    u.address = std::stoull(text.substr(a + 1, b - a - 1), nullptr, 16);
    u.length = std::stoull(text.substr(b + 1), nullptr, 16);
    return u;
}

TEST_F(SimDevice, DescriptionMatchesItsUrlInformation) {
    struct Case {
        uint32_t iface, dev;
        bool zipped;
        bool infoGiven;
    } const cases[] = {{0, 0, false, true}, {1, 0, true, true}, {1, 1, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(DeviceId(c.iface, c.dev));
        PORT_HANDLE port = Port(OpenDevice(c.iface, c.dev));
        uint32_t urls = 0;
        ASSERT_EQ(p->GCGetNumPortURLs(port, &urls), GC_ERR_SUCCESS);
        EXPECT_EQ(urls, 1u);
        auto info = [&](int32_t cmd, INFO_DATATYPE* t, void* b, size_t* s) {
            return p->GCGetPortURLInfo(port, 0, cmd, t, b, s);
        };
        std::string text;
        ASSERT_EQ(QueryText([&](INFO_DATATYPE* t, void* b,
                                size_t* s) { return info(URL_INFO_URL, t, b, s); },
                            &text),
                  GC_ERR_SUCCESS);
        // rfind with position 0 matches only at the start, so this checks that the URL begins with
        // "Local:".
        EXPECT_EQ(text.rfind("Local:", 0), 0u) << text;
        EXPECT_NE(text.find(c.zipped ? ".zip;" : ".xml;"), std::string::npos) << text;
        const Url url = ParseUrl(text);

        std::vector<uint8_t> file(url.length);
        size_t n = file.size();
        ASSERT_EQ(p->GCReadPort(port, url.address, file.data(), &n), GC_ERR_SUCCESS);
        // The first two bytes must be the zip signature "PK" or the start of an XML declaration
        // "<?".
        EXPECT_EQ(std::string(file.begin(), file.begin() + 2), c.zipped ? "PK" : "<?");

        std::vector<uint8_t> hash;
        INFO_DATATYPE type = 0;
        int32_t version[3] = {};
        if (c.infoGiven) {
            ASSERT_EQ(QueryBytes([&](INFO_DATATYPE* t, void* b,
                                     size_t* s) { return info(URL_INFO_FILE_SHA1_HASH, t, b, s); },
                                 &type, &hash),
                      GC_ERR_SUCCESS);
            EXPECT_EQ(type, INFO_DATATYPE_BUFFER);
            uint8_t digest[SHA_DIGEST_LENGTH];
            // The SHA-1 of the bytes read from the register space must equal the hash the producer
            // reports, so the served file and its information agree.
            SHA1(file.data(), file.size(), digest);
            EXPECT_EQ(hash, std::vector<uint8_t>(digest, digest + sizeof digest));
            // The command is stepped by k, which reads major, minor and subminor only because
            // their command codes are consecutive. Only the major version is checked for a value.
            for (int k = 0; k < 3; ++k) {
                size_t s = 4;
                EXPECT_EQ(info(URL_INFO_FILE_VER_MAJOR + k, &type, &version[k], &s),
                          GC_ERR_SUCCESS);
            }
            EXPECT_EQ(version[0], 1);
        } else {
            size_t s = 0;
            // Without file information, even a size-only query with a null buffer answers
            // NOT_AVAILABLE.
            EXPECT_EQ(info(URL_INFO_FILE_SHA1_HASH, &type, nullptr, &s), GC_ERR_NOT_AVAILABLE);
            EXPECT_EQ(info(URL_INFO_FILE_VER_MAJOR, &type, nullptr, &s), GC_ERR_NOT_AVAILABLE);
        }
        uint64_t address = 0, size = 0;
        size_t s = 8;
        EXPECT_EQ(info(URL_INFO_FILE_REGISTER_ADDRESS, &type, &address, &s), GC_ERR_SUCCESS);
        EXPECT_EQ(address, url.address);
        EXPECT_EQ(info(URL_INFO_FILE_SIZE, &type, &size, &s), GC_ERR_SUCCESS);
        EXPECT_EQ(size, url.length);
        EXPECT_EQ(info(URL_INFO_URL + 0, &type, nullptr, &s), GC_ERR_SUCCESS);
        // The camera has exactly one URL, so index 1 is refused.
        EXPECT_EQ(p->GCGetPortURLInfo(port, 1, URL_INFO_URL, &type, nullptr, &s),
                  GC_ERR_INVALID_INDEX);
        std::string single;
        EXPECT_EQ(QueryText([&](INFO_DATATYPE*, void* b,
                                size_t* sz) { return p->GCGetPortURL(port, (char*)b, sz); },
                            &single),
                  GC_ERR_SUCCESS);
        // GCGetPortURL, the single-URL call, must return the same text as URL_INFO_URL for index
        // 0.
        EXPECT_EQ(single, text);
    }
}

TEST_F(SimDevice, PortInformation) {
    DEV_HANDLE dev = OpenDevice(0, 0);
    PORT_HANDLE port = Port(dev);
    auto text = [&](PORT_HANDLE h, int32_t cmd) {
        std::string out;
        EXPECT_EQ(QueryText([&](INFO_DATATYPE* t, void* b,
                                size_t* s) { return p->GCGetPortInfo(h, cmd, t, b, s); },
                            &out),
                  GC_ERR_SUCCESS);
        return out;
    };
    auto flag = [&](PORT_HANDLE h, int32_t cmd) {
        uint8_t v = 9;
        size_t s = 1;
        INFO_DATATYPE t = 0;
        EXPECT_EQ(p->GCGetPortInfo(h, cmd, &t, &v, &s), GC_ERR_SUCCESS);
        EXPECT_EQ(t, INFO_DATATYPE_BOOL8);
        return v != 0;
    };
    // The camera's remote port reports module Device. The system, interface and device handles
    // also act as ports and report TLSystem, TLInterface and TLDevice.
    EXPECT_EQ(text(port, PORT_INFO_MODULE), "Device");
    EXPECT_EQ(text(port, PORT_INFO_PORTNAME), "Device");
    EXPECT_EQ(text(port, PORT_INFO_MODEL), "ZC-2040M");
    EXPECT_TRUE(flag(port, PORT_INFO_LITTLE_ENDIAN));
    EXPECT_TRUE(flag(port, PORT_INFO_ACCESS_WRITE));
    EXPECT_EQ(text(tl, PORT_INFO_MODULE), "TLSystem");
    EXPECT_EQ(text(OpenInterface(0), PORT_INFO_MODULE), "TLInterface");
    EXPECT_EQ(text(dev, PORT_INFO_MODULE), "TLDevice");
    // The TL device module's own port has the ACCESS_NI flag set.
    EXPECT_TRUE(flag(dev, PORT_INFO_ACCESS_NI));
}

TEST_F(SimDevice, CountersFollowTransfers) {
    PORT_HANDLE port = Port(OpenDevice(1, 0));
    // Counters are zeroed first, so only the three transfers below are counted.
    ASSERT_EQ(p->ResetCounters(1, 0), GC_ERR_SUCCESS);
    ReadU32(port, 0x1010);
    WriteU32(port, 0x1030, 1);
    uint32_t v;
    size_t n = 4;
    // The failed read only raises failed. The expected reads and bytesRead stay at the single
    // successful 4-byte read.
    EXPECT_NE(p->GCReadPort(port, 0x0500, &v, &n), GC_ERR_SUCCESS);
    ZemSimCounters c{};
    ASSERT_EQ(p->GetCounters(1, 0, &c), GC_ERR_SUCCESS);
    EXPECT_EQ(c.reads, 1u);
    EXPECT_EQ(c.writes, 1u);
    EXPECT_EQ(c.bytesRead, 4u);
    EXPECT_EQ(c.bytesWritten, 4u);
    EXPECT_EQ(c.failed, 1u);
    // Interface index 5 does not exist in the scenario and is refused.
    EXPECT_EQ(p->GetCounters(5, 0, &c), GC_ERR_INVALID_INDEX);
}

// Transfers on different cameras from several threads, while another thread keeps
// throwing stale handles at the producer.
TEST_F(SimDevice, ParallelUseOfDifferentHandles) {
    const std::pair<uint32_t, uint32_t> cams[] = {{0, 0}, {1, 0}};
    std::vector<PORT_HANDLE> ports;
    for (auto [i, d] : cams)
        ports.push_back(Port(OpenDevice(i, d)));
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (PORT_HANDLE port : ports)
        threads.emplace_back([&, port] {
            for (int k = 0; k < 300; ++k) {
                // Writes 16, 32, ... up to 4800 to 0x1010 and reads each value back. A refused
                // transfer, or a value changed by the other camera's thread, counts as a failure.
                uint32_t v = uint32_t(k) * 16 + 16;
                size_t n = 4;
                if (p->GCWritePort(port, 0x1010, &v, &n) != GC_ERR_SUCCESS)
                    ++failures;
                uint32_t back = 0;
                n = 4;
                if (p->GCReadPort(port, 0x1010, &back, &n) != GC_ERR_SUCCESS || back != v)
                    ++failures;
            }
        });
    threads.emplace_back([&] {
        for (int k = 0; k < 300; ++k) {
            uint32_t v;
            size_t n = 4;
            // Fabricated pointer values 0x1000, 0x1008, and so on are never issued as handles.
            // Every read through them must answer INVALID_HANDLE while the other threads run.
            void* bogus = reinterpret_cast<void*>(uintptr_t(0x1000 + k * 8));
            if (p->GCReadPort(bogus, 0, &v, &n) != GC_ERR_INVALID_HANDLE)
                ++failures;
            size_t size = 0;
            // Size-only queries by device id on interface 1 run concurrently with the transfers on
            // that interface's camera.
            if (p->IFGetDeviceInfo(ifs[1], "CXP1-Dev0", DEVICE_INFO_MODEL, nullptr, nullptr,
                                   &size) != GC_ERR_SUCCESS)
                ++failures;
        }
    });
    // A third camera restarts over and over meanwhile, and comes back every time.
    ASSERT_EQ(p->SetResetDowntime(1, 1, 1), GC_ERR_SUCCESS);
    IF_HANDLE h1 = OpenInterface(1);
    threads.emplace_back([&] {
        for (int k = 0; k < 20; ++k) {
            DEV_HANDLE dev = nullptr;
            PORT_HANDLE port = nullptr;
            uint32_t one = 1;
            size_t n = 4;
            int32_t up = 0;
            // Before each open, polls IsDeviceUp about every millisecond for up to 1000 tries,
            // waiting for the restart to finish.
            for (int wait = 0; wait < 1000 && !up; ++wait) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                p->IsDeviceUp(1, 1, &up);
            }
            // Writing 1 to 0x0200 (DeviceReset, write-only in the register table) restarts the
            // camera. The chain stops at the first failing call and counts one failure for that
            // round.
            if (p->IFOpenDevice(h1, "CXP1-Dev1", DEVICE_ACCESS_EXCLUSIVE, &dev) != GC_ERR_SUCCESS ||
                p->DevGetPort(dev, &port) != GC_ERR_SUCCESS ||
                p->GCWritePort(port, 0x0200, &one, &n) != GC_ERR_SUCCESS ||
                p->DevClose(dev) != GC_ERR_SUCCESS)
                ++failures;
        }
    });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, 0);
    ZemSimCounters c{};
    ASSERT_EQ(p->GetCounters(1, 1, &c), GC_ERR_SUCCESS);
    // Twenty rounds each wrote the reset register once, so the resets counter must be exactly 20.
    EXPECT_EQ(c.resets, 20u);
}

} // namespace
} // namespace simtest
