// A GenTL producer with one camera whose description URL a test chooses, for the limits
// of the URL size and the description length that a real camera never shows. Its port
// reads succeed without filling the buffer and remember the length asked for.
#include <cstring>
#include <mutex>
#include <string>

#include "ZemGenTL/ZemGenTL.h"
#include "gentl_text.h"

using namespace GenTL;

#define URL_API extern "C" __attribute__((visibility("default")))

namespace {

std::mutex g_mutex;
std::string g_url = "Local:a.xml;100000;10";
size_t g_reportedSize = 0; // 0: the text's own size with its terminator
uint64_t g_lastReadLength = 0;
int g_system = 0;
int g_interface = 0;
int g_device = 0;
int g_port = 0;

} // namespace

// The URL text, and the size the producer reports for it (0: its own).
URL_API void FakeURL_Set(const char* url, size_t reportedSize) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_url = url;
    g_reportedSize = reportedSize;
    g_lastReadLength = 0;
}

// The length of the last port read.
URL_API uint64_t FakeURL_LastReadLength() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_lastReadLength;
}

URL_API GC_ERROR GCInitLib() {
    return GC_ERR_SUCCESS;
}

URL_API GC_ERROR GCCloseLib() {
    return GC_ERR_SUCCESS;
}

URL_API GC_ERROR TLOpen(TL_HANDLE* phSystem) {
    *phSystem = &g_system;
    return GC_ERR_SUCCESS;
}

URL_API GC_ERROR TLClose(TL_HANDLE) {
    return GC_ERR_SUCCESS;
}

URL_API GC_ERROR TLUpdateInterfaceList(TL_HANDLE, bool8_t* pbChanged, uint64_t) {
    *pbChanged = false;
    return GC_ERR_SUCCESS;
}

URL_API GC_ERROR TLGetNumInterfaces(TL_HANDLE, uint32_t* piNumIfaces) {
    *piNumIfaces = 1;
    return GC_ERR_SUCCESS;
}

URL_API GC_ERROR TLGetInterfaceID(TL_HANDLE, uint32_t iIndex, char* sID, size_t* piSize) {
    return iIndex == 0 ? zemtest::CopyGenTLText("IF0", sID, piSize) : GC_ERR_INVALID_INDEX;
}

URL_API GC_ERROR TLOpenInterface(TL_HANDLE, const char*, IF_HANDLE* phIface) {
    *phIface = &g_interface;
    return GC_ERR_SUCCESS;
}

URL_API GC_ERROR IFClose(IF_HANDLE) {
    return GC_ERR_SUCCESS;
}

URL_API GC_ERROR IFUpdateDeviceList(IF_HANDLE, bool8_t* pbChanged, uint64_t) {
    *pbChanged = false;
    return GC_ERR_SUCCESS;
}

URL_API GC_ERROR IFGetNumDevices(IF_HANDLE, uint32_t* piNumDevices) {
    *piNumDevices = 1;
    return GC_ERR_SUCCESS;
}

URL_API GC_ERROR IFGetDeviceID(IF_HANDLE, uint32_t iIndex, char* sIDeviceID, size_t* piSize) {
    return iIndex == 0 ? zemtest::CopyGenTLText("DEV0", sIDeviceID, piSize) : GC_ERR_INVALID_INDEX;
}

URL_API GC_ERROR IFOpenDevice(IF_HANDLE, const char*, DEVICE_ACCESS_FLAGS, DEV_HANDLE* phDevice) {
    *phDevice = &g_device;
    return GC_ERR_SUCCESS;
}

URL_API GC_ERROR DevGetPort(DEV_HANDLE, PORT_HANDLE* phRemoteDevice) {
    *phRemoteDevice = &g_port;
    return GC_ERR_SUCCESS;
}

URL_API GC_ERROR DevClose(DEV_HANDLE) {
    return GC_ERR_SUCCESS;
}

URL_API GC_ERROR GCGetPortURLInfo(PORT_HANDLE, uint32_t iURLIndex, URL_INFO_CMD iInfoCmd,
                                  INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) {
    if (iURLIndex != 0 || iInfoCmd != URL_INFO_URL) {
        return GC_ERR_NOT_AVAILABLE;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    if (piType) {
        *piType = INFO_DATATYPE_STRING;
    }
    if (!pBuffer && g_reportedSize != 0) {
        *piSize = g_reportedSize;
        return GC_ERR_SUCCESS;
    }
    if (pBuffer && g_url.size() + 1 > *piSize) {
        // A text longer than the buffer: as much as fits.
        std::memcpy(pBuffer, g_url.data(), *piSize);
        return GC_ERR_SUCCESS;
    }
    return zemtest::CopyGenTLText(g_url.c_str(), pBuffer, piSize);
}

URL_API GC_ERROR GCReadPort(PORT_HANDLE, uint64_t, void*, size_t* piSize) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_lastReadLength = *piSize;
    return GC_ERR_SUCCESS;
}
