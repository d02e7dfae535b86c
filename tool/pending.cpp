// Stand-ins for the operations whose library parts are not built yet: they report
// plainly that the operation is unavailable, so that a run never pretends to succeed.
#include <cstdlib>
#include <string>

#include "operations.h"
#include "output.h"

namespace {
const char* const kUnavailable = "Error: this build of zemflash cannot reach cameras yet";
} // namespace

bool OpenTransport(const char* ctiFile) {
    const char* path = ctiFile && ctiFile[0] ? ctiFile : std::getenv("ZEMCAM_CTI");
    if (!path || !path[0]) {
        PrintLine("Error: Specify cti file with --cti-file option or ZEMCAM_CTI environment "
                  "variable");
        return false;
    }
    PrintLine(kUnavailable);
    return false;
}

ZemCam::Transport* GetTransport() {
    return nullptr;
}
ZemCam::Device* OpenDevice(int, int) {
    return nullptr;
}
ZemCam::Device* OpenFirstDevice() {
    return nullptr;
}
std::vector<ZemCam::Device*> OpenAllDevices() {
    return {};
}
void ShowDeviceTree(ZemCam::Transport*) {}
void ShowFileAndTest(const std::vector<const char*>&, const std::vector<ZemCam::Device*>&, bool,
                     bool, bool) {
    PrintLine(kUnavailable);
}
bool ExecUpdate(ZemCam::Device*, const char*, int, bool, bool) {
    return false;
}
