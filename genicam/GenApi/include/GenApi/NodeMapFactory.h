#pragma once

#include "GenApi/INodeMap.h"

#include <cstddef>
#include <vector>

namespace GenApi_3_2 {

namespace detail {
struct Store;
}

// Builds node maps from a description held in memory (plain or zipped XML).
class GENAPI_API CNodeMapFactory {
public:
    // The data is copied; the caller may free it once the factory is built.
    // Raises InvalidArgumentException for null data of non-zero size or an unknown content
    // type.
    CNodeMapFactory(EContentType_t ContentType, const void* pData, std::size_t DataSize,
                    ECacheUsage_t CacheUsage = CacheUsage_Automatic,
                    bool SuppressStringsOnLoad = false);
    // A new node map, owned by the caller. Raises a GenericException describing what is
    // wrong and where when the description cannot be loaded. With
    // DoReleaseCameraDescriptionFileData the factory's copy of the description is used up by
    // the load (one copy less at the peak); a later call then raises LogicalErrorException.
    INodeMap* CreateNodeMap(const gcstring& DeviceName = "Device",
                            bool DoReleaseCameraDescriptionFileData = true);

private:
    void load(detail::Store& store, bool DoRelease);
    void release();

    EContentType_t m_contentType;
    std::vector<char> m_data;
    bool m_suppressStrings;
    bool m_released = false;
};

} // namespace GenApi_3_2
