// The GenTL entry points: each forwards to the producer, turns an escaping exception
// into an error code (nothing may cross the C interface) and notes the result for
// GCGetLastError.
#include "LastError.h"
#include "Producer.h"

#include <new>

namespace GenTL {

namespace {

using ZemSim::Producer;

// Wraps one entry point: applies the sticky-error check, runs f on the producer, maps exceptions
// to codes and hands the result, with the function's name, to NoteResult, whose return value is
// what the entry point returns.
template <typename F>
GC_ERROR call(const char* function, F&& f) {
    GC_ERROR rc;
    try {
        // A producer with sticky errors: the thread's unread failure fails this call too.
        if (Producer::instance().stickyLastError())
            if (const GC_ERROR unread = ZemSim::UnreadError())
                return unread;
        rc = f(Producer::instance());
    } catch (const std::bad_alloc&) {
        rc = GC_ERR_OUT_OF_MEMORY;
    } catch (const std::exception& e) {
        // Other standard exceptions become GC_ERR_ERROR with a message prefixed by the entry
        // point's name, e.g. "GCReadPort: " followed by the exception's text. Exceptions not
        // derived from std::exception are not caught here.
        rc = ZemSim::SetLastError(GC_ERR_ERROR, std::string(function) + ": " + e.what());
    }
    return ZemSim::NoteResult(function, rc);
}

// __func__ expands inside the entry point that uses the macro, so each result is noted under its
// GenTL function's name; the lambda captures the arguments by reference and calls the producer
// member written in expr.
#define ZEM_CALL(expr) call(__func__, [&](Producer& p) { return p.expr; })

} // namespace

// Library, ports and events
GC_ERROR GCGetInfo(TL_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer, size_t* size) {
    return ZEM_CALL(getInfo(cmd, type, buffer, size));
}
GC_ERROR GCGetLastError(GC_ERROR* code, char* text, size_t* size) {
    // Goes around call: the sticky check and NoteResult are skipped, so reading the last error is
    // never failed by that same error and is not noted as a result of its own.
    return ZemSim::GetLastError(code, text, size);
}
GC_ERROR GCInitLib(void) {
    return ZEM_CALL(initLib());
}
GC_ERROR GCCloseLib(void) {
    return ZEM_CALL(closeLib());
}
GC_ERROR GCReadPort(PORT_HANDLE port, uint64_t address, void* buffer, size_t* size) {
    return ZEM_CALL(readPort(port, address, buffer, size));
}
GC_ERROR GCWritePort(PORT_HANDLE port, uint64_t address, const void* buffer, size_t* size) {
    return ZEM_CALL(writePort(port, address, buffer, size));
}
GC_ERROR GCGetPortURL(PORT_HANDLE port, char* url, size_t* size) {
    return ZEM_CALL(getPortURL(port, url, size));
}
GC_ERROR GCGetPortInfo(PORT_HANDLE port, PORT_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer,
                       size_t* size) {
    return ZEM_CALL(getPortInfo(port, cmd, type, buffer, size));
}
GC_ERROR GCRegisterEvent(EVENTSRC_HANDLE, EVENT_TYPE, EVENT_HANDLE*) {
    // Event calls still go through call, so with sticky errors on an unread failure is returned
    // instead of notImplemented's code, and otherwise the result is noted like any other.
    return ZEM_CALL(notImplemented());
}
GC_ERROR GCUnregisterEvent(EVENTSRC_HANDLE, EVENT_TYPE) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR EventGetData(EVENT_HANDLE, void*, size_t*, uint64_t) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR EventGetDataInfo(EVENT_HANDLE, const void*, size_t, EVENT_DATA_INFO_CMD, INFO_DATATYPE*,
                          void*, size_t*) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR EventGetInfo(EVENT_HANDLE, EVENT_INFO_CMD, INFO_DATATYPE*, void*, size_t*) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR EventFlush(EVENT_HANDLE) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR EventKill(EVENT_HANDLE) {
    return ZEM_CALL(notImplemented());
}

// System module
GC_ERROR TLOpen(TL_HANDLE* system) {
    // System, interface and device calls pass each argument to the producer member of the matching
    // name; checking handles, ids and out-pointers is left to that member.
    return ZEM_CALL(tlOpen(system));
}
GC_ERROR TLClose(TL_HANDLE system) {
    return ZEM_CALL(tlClose(system));
}
GC_ERROR TLGetInfo(TL_HANDLE system, TL_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer,
                   size_t* size) {
    return ZEM_CALL(tlGetInfo(system, cmd, type, buffer, size));
}
GC_ERROR TLGetNumInterfaces(TL_HANDLE system, uint32_t* count) {
    return ZEM_CALL(tlGetNumInterfaces(system, count));
}
GC_ERROR TLGetInterfaceID(TL_HANDLE system, uint32_t index, char* id, size_t* size) {
    return ZEM_CALL(tlGetInterfaceID(system, index, id, size));
}
GC_ERROR TLGetInterfaceInfo(TL_HANDLE system, const char* id, INTERFACE_INFO_CMD cmd,
                            INFO_DATATYPE* type, void* buffer, size_t* size) {
    return ZEM_CALL(tlGetInterfaceInfo(system, id, cmd, type, buffer, size));
}
GC_ERROR TLOpenInterface(TL_HANDLE system, const char* id, IF_HANDLE* iface) {
    return ZEM_CALL(tlOpenInterface(system, id, iface));
}
GC_ERROR TLUpdateInterfaceList(TL_HANDLE system, bool8_t* changed, uint64_t) {
    // The timeout argument is unnamed and dropped, so the producer is never given a timeout for
    // the interface list.
    return ZEM_CALL(tlUpdateInterfaceList(system, changed));
}

// Interface module
GC_ERROR IFClose(IF_HANDLE iface) {
    return ZEM_CALL(ifClose(iface));
}
GC_ERROR IFGetInfo(IF_HANDLE iface, INTERFACE_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer,
                   size_t* size) {
    return ZEM_CALL(ifGetInfo(iface, cmd, type, buffer, size));
}
GC_ERROR IFGetNumDevices(IF_HANDLE iface, uint32_t* count) {
    return ZEM_CALL(ifGetNumDevices(iface, count));
}
GC_ERROR IFGetDeviceID(IF_HANDLE iface, uint32_t index, char* id, size_t* size) {
    return ZEM_CALL(ifGetDeviceID(iface, index, id, size));
}
GC_ERROR IFUpdateDeviceList(IF_HANDLE iface, bool8_t* changed, uint64_t) {
    // As with the interface list, the device-list timeout is not passed on.
    return ZEM_CALL(ifUpdateDeviceList(iface, changed));
}
GC_ERROR IFGetDeviceInfo(IF_HANDLE iface, const char* id, DEVICE_INFO_CMD cmd, INFO_DATATYPE* type,
                         void* buffer, size_t* size) {
    return ZEM_CALL(ifGetDeviceInfo(iface, id, cmd, type, buffer, size));
}
GC_ERROR IFOpenDevice(IF_HANDLE iface, const char* id, DEVICE_ACCESS_FLAGS flags,
                      DEV_HANDLE* device) {
    // The access flags reach the producer unchanged; the open itself, and any open fault of the
    // scenario, is handled there.
    return ZEM_CALL(ifOpenDevice(iface, id, flags, device));
}

// Device module
GC_ERROR DevGetPort(DEV_HANDLE device, PORT_HANDLE* port) {
    return ZEM_CALL(devGetPort(device, port));
}
GC_ERROR DevGetNumDataStreams(DEV_HANDLE device, uint32_t* count) {
    return ZEM_CALL(devGetNumDataStreams(device, count));
}
GC_ERROR DevGetDataStreamID(DEV_HANDLE device, uint32_t index, char* id, size_t* size) {
    return ZEM_CALL(devGetDataStreamID(device, index, id, size));
}
GC_ERROR DevOpenDataStream(DEV_HANDLE device, const char* id, DS_HANDLE* stream) {
    return ZEM_CALL(devOpenDataStream(device, id, stream));
}
GC_ERROR DevGetInfo(DEV_HANDLE device, DEVICE_INFO_CMD cmd, INFO_DATATYPE* type, void* buffer,
                    size_t* size) {
    return ZEM_CALL(devGetInfo(device, cmd, type, buffer, size));
}
GC_ERROR DevClose(DEV_HANDLE device) {
    return ZEM_CALL(devClose(device));
}

// Data streams: the simulated cameras have none.
GC_ERROR DSAnnounceBuffer(DS_HANDLE, void*, size_t, void*, BUFFER_HANDLE*) {
    // The stream arguments are unnamed and never forwarded, so buffers, private data and
    // out-pointers passed here are neither read nor written by this wrapper.
    return ZEM_CALL(notImplemented());
}
GC_ERROR DSAllocAndAnnounceBuffer(DS_HANDLE, size_t, void*, BUFFER_HANDLE*) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR DSFlushQueue(DS_HANDLE, ACQ_QUEUE_TYPE) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR DSStartAcquisition(DS_HANDLE, ACQ_START_FLAGS, uint64_t) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR DSStopAcquisition(DS_HANDLE, ACQ_STOP_FLAGS) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR DSGetInfo(DS_HANDLE, STREAM_INFO_CMD, INFO_DATATYPE*, void*, size_t*) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR DSGetBufferID(DS_HANDLE, uint32_t, BUFFER_HANDLE*) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR DSClose(DS_HANDLE) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR DSRevokeBuffer(DS_HANDLE, BUFFER_HANDLE, void**, void**) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR DSQueueBuffer(DS_HANDLE, BUFFER_HANDLE) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR DSGetBufferInfo(DS_HANDLE, BUFFER_HANDLE, BUFFER_INFO_CMD, INFO_DATATYPE*, void*,
                         size_t*) {
    return ZEM_CALL(notImplemented());
}

// Since 1.1 and later
GC_ERROR GCGetNumPortURLs(PORT_HANDLE port, uint32_t* count) {
    // The index runs over the URLs that GCGetNumPortURLs counts; both reach the producer with the
    // port handle unchanged.
    return ZEM_CALL(getNumPortURLs(port, count));
}
GC_ERROR GCGetPortURLInfo(PORT_HANDLE port, uint32_t index, URL_INFO_CMD cmd, INFO_DATATYPE* type,
                          void* buffer, size_t* size) {
    return ZEM_CALL(getPortURLInfo(port, index, cmd, type, buffer, size));
}
GC_ERROR GCReadPortStacked(PORT_HANDLE port, PORT_REGISTER_STACK_ENTRY* entries, size_t* count) {
    // A stacked read or write hands the whole entry array and its count to one producer call, so
    // one sticky check and one noted result cover all entries together.
    return ZEM_CALL(readPortStacked(port, entries, count));
}
GC_ERROR GCWritePortStacked(PORT_HANDLE port, PORT_REGISTER_STACK_ENTRY* entries, size_t* count) {
    return ZEM_CALL(writePortStacked(port, entries, count));
}
GC_ERROR DSGetBufferChunkData(DS_HANDLE, BUFFER_HANDLE, SINGLE_CHUNK_DATA*, size_t*) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR IFGetParentTL(IF_HANDLE iface, TL_HANDLE* system) {
    // Parent lookups are answered for interfaces and devices only; the stream counterpart below
    // goes to notImplemented like every other stream call.
    return ZEM_CALL(ifGetParentTL(iface, system));
}
GC_ERROR DevGetParentIF(DEV_HANDLE device, IF_HANDLE* iface) {
    return ZEM_CALL(devGetParentIF(device, iface));
}
GC_ERROR DSGetParentDev(DS_HANDLE, DEV_HANDLE*) {
    // The DEV_HANDLE out-parameter is not forwarded, so this wrapper never writes it.
    return ZEM_CALL(notImplemented());
}
GC_ERROR DSGetNumBufferParts(DS_HANDLE, BUFFER_HANDLE, uint32_t*) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR DSGetBufferPartInfo(DS_HANDLE, BUFFER_HANDLE, uint32_t, BUFFER_PART_INFO_CMD,
                             INFO_DATATYPE*, void*, size_t*) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR DSAnnounceCompositeBuffer(DS_HANDLE, size_t, void**, size_t*, void*, BUFFER_HANDLE*) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR DSGetBufferInfoStacked(DS_HANDLE, BUFFER_HANDLE, DS_BUFFER_INFO_STACKED*, size_t) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR DSGetBufferPartInfoStacked(DS_HANDLE, BUFFER_HANDLE, DS_BUFFER_PART_INFO_STACKED*,
                                    size_t) {
    return ZEM_CALL(notImplemented());
}
// Flow and segment queries answer like the other stream calls, each noted under its own function
// name.
GC_ERROR DSGetNumFlows(DS_HANDLE, uint32_t*) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR DSGetFlowInfo(DS_HANDLE, uint32_t, FLOW_INFO_CMD, INFO_DATATYPE*, void*, size_t*) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR DSGetNumBufferSegments(DS_HANDLE, BUFFER_HANDLE, uint32_t*) {
    return ZEM_CALL(notImplemented());
}
GC_ERROR DSGetBufferSegmentInfo(DS_HANDLE, BUFFER_HANDLE, uint32_t, SEGMENT_INFO_CMD,
                                INFO_DATATYPE*, void*, size_t*) {
    return ZEM_CALL(notImplemented());
}

} // namespace GenTL
