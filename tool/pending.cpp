// Stand-ins for the operations whose library parts are not built yet: they report
// plainly that the operation is unavailable, so that a run never pretends to succeed.
#include "operations.h"
#include "output.h"

namespace {
const char* const kUnavailable = "Error: this build of zemflash cannot read update files yet";
} // namespace

void ShowFileAndTest(const std::vector<const char*>&, const std::vector<ZemCam::Device*>&, bool,
                     bool, bool) {
    PrintLine(kUnavailable);
}

bool ExecUpdate(ZemCam::Device*, const char*, int, bool, bool) {
    PrintLine(kUnavailable);
    return false;
}
