/*
 * Loads a GenTL producer file, initialises its library and opens its system module. It then caches
 * the system's information for the public Transport, along with each interface's information when
 * first asked. Open takes its steps in order and records each success (m_libInitialised,
 * m_systemHandle), so Close undoes only what was done and a second Close finds nothing left to
 * undo. UpdateChildren refreshes the producer's interface list; when the list changed, it closes
 * every open interface and clears the per-index cache that GetChildInfo fills. The handle and the
 * interface count are atomics, so IsOpened and GetNumInterfaces read them without taking m_mutex.
 */
#include "TransportImpl.h"

#include <cstdlib>
#include <limits>

#include "ZemCam/Interface.h"
#include "log.h"

namespace ZemCam {

// Callers keep references and c_str() pointers into this object, which lives for the whole
// program; its valid flag is false and its strings are empty.
const InterfaceInfo g_emptyInterfaceInfo{};

namespace {

// The closing action the registry runs for each interface it holds, in SetChild and CloseAll.
void closeInterface(Interface* iface) {
    iface->Close();
}

// A count above what an int holds is kept as the largest int.
int32_t clampCount(uint32_t count) {
    // For example, a count of 3000000000 is stored as 2147483647.
    const uint32_t max = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(count > max ? max : count);
}

} // namespace

TransportImpl::TransportImpl(const char* ctiPath, Result* result)
    : m_children(std::make_shared<Lib::ChildRegistry<Interface>>()) {
    // A null path becomes "", which realpath cannot resolve, so m_producerPath stays "" and
    // loading fails with InvalidFile only if the producer cannot load "".
    const Result opened = Open(ctiPath ? ctiPath : "");
    if (opened != OK) {
        // Undoes whatever of the opening succeeded.
        Close();
    }
    // The outcome goes out only through *result; a null result still opens, but a failure is then
    // seen only through IsOpened being false.
    if (result) {
        *result = opened;
    }
}

TransportImpl::~TransportImpl() {
    Close();
}

Result TransportImpl::Open(const char* path) {
    // With a null buffer realpath allocates the answer with malloc, hence std::free; if the path
    // does not resolve, loading still goes ahead with the path as given.
    if (char* real = ::realpath(path, nullptr)) {
        m_producerPath = real;
        std::free(real);
    }
    m_producer.reset(new Lib::TLProducer(path));
    const bool loaded = m_producer->IsOpened();
    ZEM_LOG(Info, "TLProducer open " << path << ": " << (loaded ? 1 : 0));
    if (!loaded) {
        return InvalidFile;
    }

    int32_t err = m_producer->GCInitLib();
    ZEM_LOG(Debug, "TLProducer InitLib err=" << err);
    if (err != GenTL::GC_ERR_SUCCESS) {
        return IOError;
    }
    // Set right after a successful init, so that Close calls GCCloseLib only for a library that
    // was initialised.
    m_libInitialised = true;

    void* handle = nullptr;
    err = m_producer->TLOpen(&handle);
    ZEM_LOG(Debug, "TLProducer TLOpen err=" << err);
    // A success code with a null handle also fails: a null m_systemHandle is what IsOpened and
    // every other method read as not opened.
    if (err != GenTL::GC_ERR_SUCCESS || !handle) {
        return IOError;
    }
    // Stored before ReadSystemInfo, which reads the handle back from m_systemHandle.
    m_systemHandle.store(handle);

    ReadSystemInfo();
    ZEM_LOG(Info, "TransportLayer ID=" << m_info.id);
    return OK;
}

void TransportImpl::ReadSystemInfo() {
    using Lib::TLProducer;
    const TLProducer::InfoFn info = m_producer->TLGetInfo;
    void* handle = m_systemHandle.load();
    // A value the producer cannot tell stays empty or 0.
    TLProducer::GetInfo(info, handle, GenTL::TL_INFO_ID, &m_info.id);
    TLProducer::GetInfo(info, handle, GenTL::TL_INFO_VENDOR, &m_info.vendorName);
    TLProducer::GetInfo(info, handle, GenTL::TL_INFO_MODEL, &m_info.modelName);
    TLProducer::GetInfo(info, handle, GenTL::TL_INFO_VERSION, &m_info.version);
    TLProducer::GetInfo(info, handle, GenTL::TL_INFO_TLTYPE, &m_info.tlType);
    TLProducer::GetInfo(info, handle, GenTL::TL_INFO_NAME, &m_info.name);
    TLProducer::GetInfo(info, handle, GenTL::TL_INFO_PATHNAME, &m_info.pathName);
    TLProducer::GetInfo(info, handle, GenTL::TL_INFO_DISPLAYNAME, &m_info.displayName);
    TLProducer::GetInfo(info, handle, GenTL::TL_INFO_CHAR_ENCODING, &m_info.charEncoding);
    TLProducer::GetInfo(info, handle, GenTL::TL_INFO_GENTL_VER_MAJOR, &m_info.tlMajorVersion);
    TLProducer::GetInfo(info, handle, GenTL::TL_INFO_GENTL_VER_MINOR, &m_info.tlMinorVersion);
}

Result TransportImpl::UpdateChildren(int timeoutMs, bool* changed) {
    ZEM_LOCK(m_mutex);
    void* handle = m_systemHandle.load();
    if (!handle) {
        ZEM_LOG(Debug, "UpdateInterfaceList : TL is not opened");
        if (changed) {
            *changed = false;
        }
        return NotOpened;
    }

    // Read as a byte: a producer may answer any non-zero value for true.
    uint8_t flag = 0;
    // A negative timeout waits without limit; 0 and 500 are passed on as 0 and 500 milliseconds.
    const uint64_t timeout = timeoutMs < 0 ? GENTL_INFINITE : static_cast<uint64_t>(timeoutMs);
    const int32_t err = m_producer->TLUpdateInterfaceList(
        handle, reinterpret_cast<GenTL::bool8_t*>(&flag), timeout);
    const bool producerChanged = flag != 0;
    ZEM_LOG(Debug, "UpdateInterfaceList err=" << err << ", changed=" << (producerChanged ? 1 : 0));
    if (changed) {
        *changed = err == GenTL::GC_ERR_SUCCESS && producerChanged;
    }
    if (err != GenTL::GC_ERR_SUCCESS) {
        return IOError;
    }

    uint32_t count = 0;
    // A count that cannot be read counts as zero interfaces: with 3 known before, the children are
    // released and 0 is stored.
    if (m_producer->TLGetNumInterfaces(handle, &count) != GenTL::GC_ERR_SUCCESS) {
        count = 0;
    }
    const int32_t stored = clampCount(count);
    // With the flag clear and the count still 2, cached information and open interfaces stay; a
    // count of 3 or a set flag drops both.
    if (producerChanged || stored != m_numInterfaces.load()) {
        ReleaseAllChildren();
        m_numInterfaces.store(stored);
        ZEM_LOG(Info, "UpdateInterfaceList num=" << stored);
    }
    return OK;
}

const InterfaceInfo& TransportImpl::GetChildInfo(int index) {
    ZEM_LOCK(m_mutex);
    // The bound is the count stored by the last UpdateChildren, so before the first update every
    // index gets the empty information.
    if (index < 0 || index >= m_numInterfaces.load()) {
        return g_emptyInterfaceInfo;
    }
    auto cached = m_interfaceInfo.find(index);
    if (cached != m_interfaceInfo.end()) {
        // A null entry is an index whose ID the producer could not give; it is not asked again
        // until ReleaseAllChildren clears the cache.
        return cached->second ? *cached->second : g_emptyInterfaceInfo;
    }

    using Lib::TLProducer;
    void* handle = m_systemHandle.load();
    auto info = std::make_unique<InterfaceInfo>();
    if (TLProducer::GetChildID(m_producer->TLGetInterfaceID, handle, index, &info->id) !=
        GenTL::GC_ERR_SUCCESS) {
        ZEM_LOG(Debug, "Interface info #" << index << ": (not found)");
        m_interfaceInfo[index] = nullptr;
        return g_emptyInterfaceInfo;
    }
    // The entry is valid once its ID is read; if the display name or TL type cannot be read, that
    // field stays empty.
    info->valid = true;
    const TLProducer::ChildInfoFn childInfo = m_producer->TLGetInterfaceInfo;
    TLProducer::GetChildInfo(childInfo, handle, info->id, GenTL::INTERFACE_INFO_DISPLAYNAME,
                             &info->displayName);
    TLProducer::GetChildInfo(childInfo, handle, info->id, GenTL::INTERFACE_INFO_TLTYPE,
                             &info->tlType);
    ZEM_LOG(Debug, "Interface info #" << index << ": " << info->id << ":" << info->displayName
                                      << ":" << info->tlType);
    // The returned reference points to the heap object the map's unique_ptr owns, so rehashing
    // does not move it; it lives until the cache is cleared.
    std::unique_ptr<InterfaceInfo>& slot = m_interfaceInfo[index];
    slot = std::move(info);
    return *slot;
}

void TransportImpl::SetChild(int index, Interface* iface) {
    // This does not take m_mutex; the registry has a lock of its own.
    m_children->Set(index, iface, &closeInterface);
}

void TransportImpl::ReleaseAllChildren() {
    ZEM_LOCK(m_mutex);
    m_children->CloseAll();
    m_interfaceInfo.clear();
}

void TransportImpl::Close() {
    ZEM_LOCK(m_mutex);
    // Interfaces, and through them devices, go first: they call the producer.
    ReleaseAllChildren();
    if (void* handle = m_systemHandle.load()) {
        ZEM_LOG(Info, "Close TransportLayer: " << m_info.id);
        m_producer->TLClose(handle);
        // Clearing the handle makes IsOpened false and keeps a second Close from calling TLClose
        // again.
        m_systemHandle.store(nullptr);
    }
    if (m_libInitialised) {
        ZEM_LOG(Debug, "TLProducer CloseLib");
        m_producer->GCCloseLib();
        m_libInitialised = false;
    }
    ZEM_LOG(Debug, "TLProducer close");
    if (m_producer) {
        m_producer->Close();
    }
}

} // namespace ZemCam
