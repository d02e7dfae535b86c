// Library start and version.
#include "ZemCam/Lib.h"

#include "log.h"

namespace ZemCam {

namespace {
bool g_IsInit = false;
} // namespace

int GetVersion(VersionType type) {
    switch (type) {
    case Major:
        return 1;
    case Minor:
        return 0;
    case Revision:
        return 3;
    }
    return 0;
}

void LibInit() {
    ZEM_LOG(Info, "LibInit() is called.");
    if (g_IsInit) {
        return;
    }
    g_IsInit = true;
    // GenICam's logging is configured once the GenICam layer is linked in.
}

} // namespace ZemCam
