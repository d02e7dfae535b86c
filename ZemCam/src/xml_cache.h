// Stores device descriptions and finds them again, keyed by vendor, model, URL, file
// version and SHA1 hash. The database is opened and closed around every lookup and store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ZemCam {
namespace Lib {

struct XMLCacheKey {
    const char* vendor = nullptr;
    const char* model = nullptr;
    const char* url = nullptr; // the whole URL text as the producer reports it
    int ver_maj = 0;
    int ver_min = 0;
    int ver_sub = 0;
    std::uint8_t hash[20] = {};
};

// "$HOME/.ZemCamLib/xml", or "" (with a warning in the log) when HOME is not set.
std::string GetXMLCacheDirDefault();

// Sets the directory to the default when `force` is set or none is chosen yet.
void initDirName(bool force);

// The cached description for `key`, or an empty buffer on a miss (a hit always holds at
// least one byte). `size` (may be null) receives the byte count, 0 on a miss.
std::vector<std::uint8_t> FindXMLCache(const XMLCacheKey& key, int* size);

// Stores a description; false when it could not be stored (the reason is logged).
bool AddXMLCache(const XMLCacheKey& key, const void* data, int size);
// Deletes the row of `key`, when there is one: a cached description that proved wrong (it
// does not match the device's hash, or it does not load) must not be found again. False when
// the database could not be changed (the reason is logged).
bool RemoveXMLCache(const XMLCacheKey& key);

} // namespace Lib
} // namespace ZemCam
