/*
 * Binds every GenTL entry point of the loaded simulated producer and builds the helpers that tests
 * share on top of them. QueryBytes and QueryText wrap the two-step size protocol. SimTest walks
 * the module tree: Start loads and initialises the producer and opens its system module,
 * OpenInterface caches interface handles by index in ifs, and OpenDevice, Port and the port
 * accessors build on those. Stop closes the library through p, so it has to run before the
 * Producer is released.
 */
#include "SimProducer.h"

#include <dlfcn.h>

namespace simtest {

Producer::Producer(const std::string& path) : zemtest::SimProducer(path) {
// Each entry point listed by ZEM_GENTL_ENTRY_POINTS is looked up under its own name; one the
// library does not export stays null.
#define ZEM_BIND(name) name = Symbol<P##name>(#name);
    ZEM_GENTL_ENTRY_POINTS(ZEM_BIND)
#undef ZEM_BIND
}

// Calls fn first with a null buffer to learn the size, then with a buffer of that size, and cuts
// the result to the size the second call reports. The code of the first failing step is returned.
GC_ERROR QueryBytes(const std::function<GC_ERROR(INFO_DATATYPE*, void*, size_t*)>& fn,
                    INFO_DATATYPE* type, std::vector<uint8_t>* out) {
    size_t size = 0;
    if (GC_ERROR rc = fn(type, nullptr, &size))
        return rc;
    out->assign(size, 0xEE);
    if (GC_ERROR rc = fn(type, out->data(), &size))
        return rc;
    out->resize(size);
    return GC_ERR_SUCCESS;
}

GC_ERROR QueryText(const std::function<GC_ERROR(INFO_DATATYPE*, void*, size_t*)>& fn,
                   std::string* out) {
    std::vector<uint8_t> bytes;
    INFO_DATATYPE type = -1; // stays so for queries without a data type (IDs, URL)
    const GC_ERROR rc = QueryBytes(fn, &type, &bytes);
    out->clear();
    if (rc != GC_ERR_SUCCESS)
        return rc;
    // The type is checked only when fn set one.
    if (type != -1) {
        EXPECT_EQ(type, INFO_DATATYPE_STRING);
    }
    // A successful text holds at least its terminator: "abc" comes back as the 4 bytes 'a' 'b' 'c'
    // 0, and out becomes "abc".
    EXPECT_FALSE(bytes.empty());
    if (!bytes.empty()) {
        EXPECT_EQ(bytes.back(), 0) << "string without its terminator";
        out->assign(bytes.begin(), bytes.end() - 1);
    }
    return rc;
}

void SimTest::Start(const char* scenarioJson) {
    p = std::make_unique<Producer>();
    // A failed ASSERT here ends Start, not the test, which goes on with whatever was set up so
    // far.
    ASSERT_TRUE(p->Loaded()) << dlerror();
    // The scenario is set before GCInitLib, while the system module is still closed.
    ASSERT_EQ(p->SetScenario(scenarioJson, nullptr), GC_ERR_SUCCESS);
    ASSERT_EQ(p->GCInitLib(), GC_ERR_SUCCESS);
    ASSERT_EQ(p->TLOpen(&tl), GC_ERR_SUCCESS);
    bool8_t changed = false;
    ASSERT_EQ(p->TLUpdateInterfaceList(tl, &changed, 1000), GC_ERR_SUCCESS);
    uint32_t n = 0;
    ASSERT_EQ(p->TLGetNumInterfaces(tl, &n), GC_ERR_SUCCESS);
    // One null slot per interface; OpenInterface fills them as interfaces are opened.
    ifs.assign(n, nullptr);
}

void SimTest::Stop() {
    if (p && p->Loaded()) {
        p->GCCloseLib(); // closes every module still open; the scenario goes with `p`
    }
    // When p is already null only the fields are cleared, so TearDown can run Stop again after a
    // test stopped itself.
    tl = nullptr;
    ifs.clear();
    p.reset();
}

void SimTest::TearDown() {
    Stop();
}

IF_HANDLE SimTest::OpenInterface(uint32_t ifIndex) {
    // An index beyond the list read at Start is still opened but not cached, so each call opens it
    // again.
    if (ifIndex < ifs.size() && ifs[ifIndex] != nullptr)
        return ifs[ifIndex];
    std::string id;
    EXPECT_EQ(QueryText([&](INFO_DATATYPE*, void* b,
                            size_t* s) { return p->TLGetInterfaceID(tl, ifIndex, (char*)b, s); },
                        &id),
              GC_ERR_SUCCESS);
    IF_HANDLE h = nullptr;
    EXPECT_EQ(p->TLOpenInterface(tl, id.c_str(), &h), GC_ERR_SUCCESS);
    bool8_t changed = false;
    EXPECT_EQ(p->IFUpdateDeviceList(h, &changed, 1000), GC_ERR_SUCCESS);
    if (ifIndex < ifs.size())
        ifs[ifIndex] = h;
    return h;
}

std::string SimTest::DeviceId(uint32_t ifIndex, uint32_t devIndex) {
    IF_HANDLE h = OpenInterface(ifIndex);
    std::string id;
    EXPECT_EQ(QueryText([&](INFO_DATATYPE*, void* b,
                            size_t* s) { return p->IFGetDeviceID(h, devIndex, (char*)b, s); },
                        &id),
              GC_ERR_SUCCESS);
    return id;
}

DEV_HANDLE SimTest::OpenDevice(uint32_t ifIndex, uint32_t devIndex, DEVICE_ACCESS_FLAGS flags) {
    // DeviceId opens and caches the interface, so the OpenInterface call below returns the same
    // handle.
    const std::string id = DeviceId(ifIndex, devIndex);
    DEV_HANDLE dev = nullptr;
    EXPECT_EQ(p->IFOpenDevice(OpenInterface(ifIndex), id.c_str(), flags, &dev), GC_ERR_SUCCESS);
    return dev;
}

PORT_HANDLE SimTest::Port(DEV_HANDLE dev) {
    PORT_HANDLE port = nullptr;
    EXPECT_EQ(p->DevGetPort(dev, &port), GC_ERR_SUCCESS);
    return port;
}

uint32_t SimTest::ReadU32(PORT_HANDLE port, uint64_t address) {
    // The four bytes are copied into v as they are, so the value is in host byte order.
    uint32_t v = 0;
    size_t n = 4;
    EXPECT_EQ(p->GCReadPort(port, address, &v, &n), GC_ERR_SUCCESS) << std::hex << address;
    return v;
}

void SimTest::WriteU32(PORT_HANDLE port, uint64_t address, uint32_t value) {
    size_t n = 4;
    EXPECT_EQ(p->GCWritePort(port, address, &value, &n), GC_ERR_SUCCESS) << std::hex << address;
}

std::string SimTest::ReadText(PORT_HANDLE port, uint64_t address, size_t length) {
    std::string s(length, '\0');
    size_t n = length;
    EXPECT_EQ(p->GCReadPort(port, address, s.data(), &n), GC_ERR_SUCCESS);
    // The text stops at the first NUL; without one, all length bytes are kept.
    return s.substr(0, s.find('\0'));
}

std::string SimTest::DeviceInfoText(IF_HANDLE iface, const std::string& id, DEVICE_INFO_CMD cmd) {
    std::string out;
    EXPECT_EQ(
        QueryText([&](INFO_DATATYPE* t, void* b,
                      size_t* s) { return p->IFGetDeviceInfo(iface, id.c_str(), cmd, t, b, s); },
                  &out),
        GC_ERR_SUCCESS);
    return out;
}

} // namespace simtest
