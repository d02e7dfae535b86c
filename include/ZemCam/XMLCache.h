// The per-user cache of device descriptions (an SQLite database, "xmlcache.db").
#pragma once

#include "ZemCam/Export.h"

namespace ZemCam {

// Whether devices opened without an explicit choice use the cache (default true).
ZEMCAM_API void SetXMLCacheEnable(bool enable);
ZEMCAM_API bool GetXMLCacheEnable();

// Chooses the cache directory; null or "" restores the default ($HOME/.ZemCamLib/xml).
// Nothing is created until a description is stored.
ZEMCAM_API void SetXMLCacheDir(const char* dir);
// The cache directory (the default if none was chosen); valid until it is changed.
ZEMCAM_API const char* GetXMLCacheDir();

} // namespace ZemCam
