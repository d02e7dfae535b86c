/*
 * Turns a camera description, given as plain or zipped XML, into a node map. The constructor
 * checks its arguments and copies the bytes. CreateNodeMap loads them into a fresh Store through
 * load, logs the result, and hands the store to a new NodeMapImpl that the caller owns. With
 * DoRelease the held bytes are freed during that load, so any later CreateNodeMap throws.
 */
#include "GenApi/NodeMapFactory.h"

#include "Loader.h"
#include "Logging.h"
#include "NodeMapImpl.h"
#include "Unzip.h"

#include <GCBase/Exception.h>

#include <memory>

namespace GenApi_3_2 {

CNodeMapFactory::CNodeMapFactory(EContentType_t ContentType, const void* pData,
                                 std::size_t DataSize, ECacheUsage_t, bool SuppressStringsOnLoad)
    : m_contentType(ContentType), m_suppressStrings(SuppressStringsOnLoad) {
    // A null pointer is accepted only together with a size of zero, which leaves an empty buffer.
    if (pData == nullptr && DataSize > 0) {
        GCTHROW(InvalidArgumentException, "CNodeMapFactory: no data given");
    }
    // Only the two XML content types pass; the cache-usage argument is ignored.
    if (ContentType != ContentType_Xml && ContentType != ContentType_ZippedXml) {
        GCTHROW(InvalidArgumentException, "CNodeMapFactory: unknown content type %d",
                static_cast<int>(ContentType));
    }
    const char* p = static_cast<const char*>(pData);
    // The bytes are copied, so the caller's buffer need not outlive the constructor.
    m_data.assign(p, p + DataSize);
}

INodeMap* CNodeMapFactory::CreateNodeMap(const gcstring& DeviceName, bool DoRelease) {
    // m_released is set only by release(), which runs when an earlier call passed DoRelease.
    if (m_released) {
        GCTHROW(LogicalErrorException,
                "CNodeMapFactory: the camera description was released by an earlier "
                "CreateNodeMap");
    }
    // The store stays local until loading succeeds, so a failed load creates no map.
    detail::Store store;
    try {
        load(store, DoRelease);
    } catch (const GenICam_3_2::GenericException& e) {
        GENAPI_LOG_WARN("Camera description not loaded: %s", e.GetDescription());
        // The exception is rethrown unchanged after logging, so callers still see the node and the
        // problem it names.
        throw;
    }
    GENAPI_LOG_INFO("Camera description loaded: %zu nodes, %zu formulas", store.nodes.size(),
                    store.formulas.size());
    // The store is moved into the map; the returned pointer belongs to the caller.
    return new detail::NodeMapImpl(std::move(store), DeviceName);
}

void CNodeMapFactory::load(detail::Store& store, bool DoRelease) {
    if (m_contentType == ContentType_ZippedXml) {
        // Unzipping reads m_data, so it must happen before release() frees that buffer.
        std::string xml = detail::UnzipSingleMember(m_data.data(), m_data.size());
        if (DoRelease) {
            release();
        }
        // LoadDescription parses in place and modifies its buffer; here that is the local unzipped
        // string, not m_data.
        detail::LoadDescription(xml.data(), xml.size(), store, m_suppressStrings);
    } else if (DoRelease) {
        // Moving the bytes out first keeps them alive after release() empties m_data.
        std::vector<char> data = std::move(m_data);
        release();
        detail::LoadDescription(data.data(), data.size(), store, m_suppressStrings);
    } else {
        // A copy is parsed because parsing modifies the buffer, and m_data must stay intact for
        // later CreateNodeMap calls.
        std::vector<char> copy(m_data);
        detail::LoadDescription(copy.data(), copy.size(), store, m_suppressStrings);
    }
}

void CNodeMapFactory::release() {
    m_released = true;
    // Swapping with an empty vector also frees the capacity, which clear() would keep.
    std::vector<char>().swap(m_data);
}

} // namespace GenApi_3_2
