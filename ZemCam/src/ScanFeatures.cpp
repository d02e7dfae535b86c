// Opening a device's description: the URL from the port, the XML cache or the device's
// registers, and the node map connected to the port.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>

#include <openssl/sha.h>

#include "DeviceImpl.h"
#include "log.h"
#include "xml_cache.h"

namespace ZemCam {

namespace {

constexpr size_t kMaxURLSize = 4096;
constexpr int64_t kMaxDescriptionLength = 0x8000000;
// A cache hit is confirmed by comparing this many leading bytes with the device's.
constexpr int64_t kConfirmLength = 128;
constexpr int32_t kUnknownVersion = std::numeric_limits<int32_t>::max();

// Whether the producer reported a SHA1 hash of the description (all zero when it did not).
bool HasHash(const uint8_t (&hash)[20]) {
    return std::any_of(std::begin(hash), std::end(hash), [](uint8_t b) { return b != 0; });
}

bool Sha1Equals(const std::vector<uint8_t>& bytes, const uint8_t (&hash)[20]) {
    uint8_t digest[SHA_DIGEST_LENGTH];
    SHA1(bytes.data(), bytes.size(), digest);
    return std::memcmp(digest, hash, sizeof digest) == 0;
}

// One 4-byte URL information value; the fallback when the producer cannot tell it.
int32_t QueryVersion(Lib::TLProducer* producer, void* hPort, int32_t command) {
    int32_t value = 0;
    GenTL::INFO_DATATYPE type = 0;
    size_t size = sizeof(value);
    if (producer->GCGetPortURLInfo(hPort, 0, command, &type, &value, &size) !=
            GenTL::GC_ERR_SUCCESS ||
        size != sizeof(value)) {
        return kUnknownVersion;
    }
    return value;
}

void QueryHash(Lib::TLProducer* producer, void* hPort, uint8_t (&hash)[20]) {
    GenTL::INFO_DATATYPE type = 0;
    size_t size = sizeof(hash);
    if (producer->GCGetPortURLInfo(hPort, 0, GenTL::URL_INFO_FILE_SHA1_HASH, &type, hash, &size) !=
            GenTL::GC_ERR_SUCCESS ||
        size != sizeof(hash)) {
        std::memset(hash, 0, sizeof(hash));
    }
}

// The hash as five 32-bit words in the machine's byte order, as the log shows it.
struct HashWords {
    const uint8_t* hash;
};

std::ostream& operator<<(std::ostream& os, const HashWords& h) {
    uint32_t words[5];
    std::memcpy(words, h.hash, sizeof(words));
    os << std::hex << std::setw(8) << words[0];
    for (int i = 1; i < 5; ++i) {
        os << ":" << words[i];
    }
    return os << std::dec;
}

} // namespace

namespace Lib {

DescriptionLocation ParseDescriptionURL(const char* text) {
    DescriptionLocation where;
    const char* semicolon = nullptr;
    if (text[0] == ';') {
        semicolon = text;
    } else if (text[0] != '\0') {
        semicolon = std::strchr(text + 1, ';');
    }
    if (!semicolon) {
        return where;
    }
    char* end = nullptr;
    where.address = std::strtoll(semicolon + 1, &end, 16);
    if (*end == '\0') {
        return where;
    }
    where.length = std::strtoll(end + 1, nullptr, 16);
    return where;
}

} // namespace Lib

Result DeviceImpl::ScanFeatures(Device* owner, bool useXMLCache) {
    ZEM_LOCK(m_mutex);
    ReleaseFeatures();
    try {
        std::vector<uint8_t> description;
        Lib::XMLCacheKey key;
        std::string keyUrl;
        bool fromCache = false;
        Result loaded = LoadDescription(useXMLCache, &description, &key, &keyUrl, &fromCache);
        if (loaded != OK) {
            return loaded;
        }
        Result built = LoadCachedOrRead(description, fromCache, key, &loaded);
        if (loaded != OK) {
            return loaded;
        }
        if (built != OK) {
            return built;
        }
        BuildFeatureList(owner);
    } catch (const GenICam::GenericException& e) {
        ZEM_LOG(Warning, e.GetDescription());
        return AccessError;
    } catch (const std::exception& e) {
        // Out of memory for a large description, for instance.
        ZEM_LOG(Warning, e.what());
        return AccessError;
    }
    return OK;
}

bool DeviceImpl::ConfirmCached(const Lib::XMLCacheKey& key, const Lib::DescriptionLocation& where,
                               const std::vector<uint8_t>& cached) {
    // The key may match a description that changed without its version or hash changing (a
    // producer that reports neither): the device confirms the beginning of the file.
    const int64_t n = std::min(where.length, kConfirmLength);
    uint8_t head[kConfirmLength] = {};
    const bool readOK = Read(where.address, head, n) == OK;
    if (!readOK || static_cast<int64_t>(cached.size()) < n ||
        std::memcmp(head, cached.data(), static_cast<size_t>(n)) != 0) {
        return false;
    }
    // A device that vouches for its file with a hash gets the whole copy checked: a row
    // damaged or altered after its first bytes would otherwise be used (and an update would
    // then write where the altered description says). Such a row is removed.
    if (HasHash(key.hash) &&
        (static_cast<int64_t>(cached.size()) != where.length || !Sha1Equals(cached, key.hash))) {
        ZEM_DEVICE_LOG(Warning, " XML cache row does not match the device's SHA1 hash -- removed");
        Lib::RemoveXMLCache(key);
        return false;
    }
    return true;
}

Result DeviceImpl::LoadDescription(bool useXMLCache, std::vector<uint8_t>* description,
                                   Lib::XMLCacheKey* cacheKey, std::string* cacheUrl,
                                   bool* fromCache) {
    *fromCache = false;
    GenTL::INFO_DATATYPE type = 0;
    size_t size = 0;
    int32_t err =
        m_producer->GCGetPortURLInfo(m_hPort, 0, GenTL::URL_INFO_URL, &type, nullptr, &size);
    if (err != GenTL::GC_ERR_SUCCESS) {
        ZEM_DEVICE_LOG(Error, " GetPortURLInfo -- get URL size fail -- err=" << err);
        return AccessError;
    }
    if (size == 0 || size > kMaxURLSize) {
        ZEM_DEVICE_LOG(Error, " GetPortURLInfo -- invalid URL size=" << size);
        return AccessError;
    }
    std::vector<char> url(size, '\0');
    size_t delivered = size;
    err = m_producer->GCGetPortURLInfo(m_hPort, 0, GenTL::URL_INFO_URL, &type, url.data(),
                                       &delivered);
    if (err != GenTL::GC_ERR_SUCCESS) {
        ZEM_DEVICE_LOG(Error, " GetPortURLInfo fail err=" << err);
        return AccessError;
    }
    // The text ends inside the buffer: at its last byte, or at the last byte the producer
    // says it delivered. A delivered size of 0 leaves the buffer's own end.
    url[size - 1] = '\0';
    if (delivered > 0 && delivered < size) {
        url[delivered - 1] = '\0';
    }
    ZEM_DEVICE_LOG(Info, " URL Info=" << url.data());

    const Lib::DescriptionLocation where = Lib::ParseDescriptionURL(url.data());
    if (where.length <= 0) {
        ZEM_DEVICE_LOG(Error, " XML size is zero");
        return AccessError;
    }
    if (where.length > kMaxDescriptionLength) {
        ZEM_DEVICE_LOG(Error, " XML size=" << where.length << " too large");
        return AccessError;
    }

    Lib::XMLCacheKey key;
    key.vendor = m_vendorName.c_str();
    key.model = m_modelName.c_str();
    key.url = url.data();
    key.ver_maj = QueryVersion(m_producer, m_hPort, GenTL::URL_INFO_FILE_VER_MAJOR);
    key.ver_min = QueryVersion(m_producer, m_hPort, GenTL::URL_INFO_FILE_VER_MINOR);
    key.ver_sub = QueryVersion(m_producer, m_hPort, GenTL::URL_INFO_FILE_VER_SUBMINOR);
    QueryHash(m_producer, m_hPort, key.hash);
    ZEM_DEVICE_LOG(Info, " URL Info Ver=" << key.ver_maj << ":" << key.ver_min << ":" << key.ver_sub
                                          << " SHA1Hash=" << HashWords{key.hash});

    // The caller's copy of the key must not point into this function's buffer.
    *cacheUrl = url.data();
    *cacheKey = key;
    cacheKey->url = cacheUrl->c_str();
    if (useXMLCache) {
        int cachedSize = 0;
        std::vector<uint8_t> cached = Lib::FindXMLCache(key, &cachedSize);
        if (cachedSize > 0) {
            if (ConfirmCached(key, where, cached)) {
                cached.resize(static_cast<size_t>(cachedSize));
                *description = std::move(cached);
                *fromCache = true;
                return OK;
            }
            ZEM_DEVICE_LOG(Info, " XML chache HIT buf file is differ");
        }
    }

    // One transfer; splitting it is the producer's business. The extra byte terminates
    // a plain-XML description for whoever looks at it as text.
    std::vector<uint8_t> buffer(static_cast<size_t>(where.length) + 1, 0);
    const Result read = Read(where.address, buffer.data(), where.length);
    if (read != OK) {
        ZEM_DEVICE_LOG(Error, " Read XML fail result=" << ToString(read));
        return read;
    }
    // Offered to the cache whatever the caller chose; a failed store is only logged.
    Lib::AddXMLCache(key, buffer.data(), static_cast<int>(where.length));
    buffer.resize(static_cast<size_t>(where.length));
    *description = std::move(buffer);
    return OK;
}

Result DeviceImpl::LoadCachedOrRead(std::vector<uint8_t>& description, bool fromCache,
                                    const Lib::XMLCacheKey& key, Result* loaded) {
    *loaded = OK;
    if (!fromCache) {
        return LoadNodeMap(description);
    }
    // A cached row that does not load (damaged after its first bytes, for instance) would
    // make every later open fail: it is removed and the description read from the device.
    try {
        const Result built = LoadNodeMap(description);
        if (built == OK) {
            return OK;
        }
    } catch (const GenICam::GenericException& e) {
        ZEM_DEVICE_LOG(Warning, " XML cache row does not load: " << e.GetDescription());
    }
    ZEM_DEVICE_LOG(Warning, " XML cache row removed; reading the description from the device");
    Lib::RemoveXMLCache(key);
    bool again = false;
    Lib::XMLCacheKey unused;
    std::string unusedUrl;
    *loaded = LoadDescription(false, &description, &unused, &unusedUrl, &again);
    if (*loaded != OK) {
        return *loaded;
    }
    return LoadNodeMap(description);
}

Result DeviceImpl::LoadNodeMap(const std::vector<uint8_t>& description) {
    m_nodeMap._Destroy();
    const bool zipped = description.size() > 1 && description[0] == 'P' && description[1] == 'K';
    // Plain XML ends at its first NUL: devices fill the file up to its length with them.
    const size_t size =
        zipped ? description.size()
               : static_cast<size_t>(std::find(description.begin(), description.end(), 0) -
                                     description.begin());
    GenApi::CNodeMapFactory factory(zipped ? GenApi::ContentType_ZippedXml
                                           : GenApi::ContentType_Xml,
                                    description.data(), size, GenApi::CacheUsage_Automatic, false);
    std::unique_ptr<GenApi::INodeMap> map(factory.CreateNodeMap("Device"));
    auto refCount = std::make_unique<int>(0);
    m_nodeMap._Attach(map.get(), "Device", refCount.get());
    map.release();
    refCount.release();

    if (!m_nodeMap._Connect(m_port.get())) {
        ZEM_DEVICE_LOG(Error, " create NodeMap fail");
        return AccessError;
    }
    return OK;
}

} // namespace ZemCam
